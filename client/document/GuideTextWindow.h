#pragma once

// The filling guide shown by the client itself: a text guide on a desktop
// that has no program for text files would otherwise not be seen at all.
// A window of its own over the active window ("填报说明", the text read
// only, a 关闭 button), left open while the user goes on entering data.

#include <string>

// Shows the file's text (UTF-8, else GBK as guides from Windows are);
// false when the file cannot be read.
bool ShowGuideTextWindow(const std::string& path);
