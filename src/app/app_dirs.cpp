// The per-user data and cache folders, named by the application identifier.
#include "app/app_dirs.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace tolvane::app {

namespace {

Result<std::filesystem::path> home_dir() {
  if (const char* home = std::getenv("HOME"); home && std::filesystem::path(home).is_absolute()) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/') {
    return std::filesystem::path(entry->pw_dir);
  }
  return fail("No home folder is known for this user.");
}

// An XDG base folder: the variable when it names an absolute path, else the fallback under home.
Result<std::filesystem::path> xdg_dir(const char* variable, const char* under_home) {
  if (const char* value = std::getenv(variable); value && std::filesystem::path(value).is_absolute()) return value;
  auto home = home_dir();
  if (!home) return home;
  return *home / under_home;
}

}  // namespace

Result<std::filesystem::path> app_data_dir(const std::string& identifier) {
  auto base = xdg_dir("XDG_DATA_HOME", ".local/share");
  if (!base) return base;
  return *base / identifier;
}

Result<std::filesystem::path> app_cache_dir(const std::string& identifier) {
  auto base = xdg_dir("XDG_CACHE_HOME", ".cache");
  if (!base) return base;
  return *base / identifier;
}

}  // namespace tolvane::app
