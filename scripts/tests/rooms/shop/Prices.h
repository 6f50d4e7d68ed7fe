#pragma once

// The root room of the folder: below every other room.
