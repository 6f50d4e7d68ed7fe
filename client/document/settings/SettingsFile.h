#pragma once

// Saving the client's own settings files (global.properties, user.properties).
// Both may hold encrypted passwords, so they are written readable by their
// owner only. A failed save shows "保存文件%s失败!" with the path; the
// entries stay in memory.

class Config;

[[nodiscard]] bool SaveSettingsFile(const Config& settings);
