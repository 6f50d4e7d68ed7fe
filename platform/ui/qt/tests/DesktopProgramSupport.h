#pragma once

// The desktop's programs as a test sets them: the XDG data and settings
// folders point into the test's folder, so only the types the test
// registers have a program, whatever the machine has installed.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace UiQtTest {

class DesktopPrograms {
public:
    explicit DesktopPrograms(const std::string& folder) : m_folder(folder)
    {
        // The machine's MIME types stay (the types are read from there),
        // its programs do not.
        std::filesystem::create_directories(folder + "/shared");
        for (const char* system : {"/usr/local/share/mime", "/usr/share/mime"}) {
            std::error_code ignored;
            if (std::filesystem::exists(std::string(system) + "/packages")) {
                std::filesystem::create_directory_symlink(system, folder + "/shared/mime", ignored);
                break;
            }
        }
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (folder + "/shared").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (folder + "/none").c_str(), 1);
    }
    ~DesktopPrograms()
    {
        for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
            ::unsetenv(name);
    }
    DesktopPrograms(const DesktopPrograms&) = delete;
    DesktopPrograms& operator=(const DesktopPrograms&) = delete;

    // A program whose desktop entry lists the MIME type.
    void Register(const std::string& mimeType) const
    {
        std::filesystem::create_directories(m_folder + "/applications");
        std::ofstream(m_folder + "/applications/zk-test.desktop")
            << "[Desktop Entry]\nType=Application\nName=Test\nExec=true %f\nMimeType=" << mimeType << ";\n";
    }
    static constexpr const char* kWorkbook = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

private:
    std::string m_folder;
};

}  // namespace UiQtTest
