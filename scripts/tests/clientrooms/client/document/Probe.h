#pragma once
// The task document reaching up into the frame: the client's layer check
// must refuse this include.
#include "client/frame/MainFrame.h"
