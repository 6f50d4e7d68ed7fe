#pragma once

// The program's settings: config.properties in its settings folder names
// the save folder ("savedir") and the device behind each port
// ("port.COM1" to "port.COM4").

#include <string>

struct ZandrelSettings {
    std::string saveFolder;
    std::string devices[4];
};

// Reads the settings of the folder; a missing file gives the defaults.
ZandrelSettings LoadZandrelSettings(const std::string& settingsFolder);

// The save folder for a "savedir" value: below the settings folder for a
// relative path of plain parts, the path itself when absolute, the default
// "传输文件目录" below the settings folder otherwise.
std::string SaveFolderOf(const std::string& settingsFolder, const std::string& savedir);

// Creates the folder and those above it (mode 0755); false when it cannot.
bool MakeSaveFolder(const std::string& folder);
