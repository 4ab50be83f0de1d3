#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tolvane::testing {

// A fresh folder under the system temp folder, removed with its contents at scope end.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolvane-test-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

// Puts fake command-line tools first on PATH for the scope; each tool is a shell script.
struct FakeTools {
  TempDir dir;
  std::string saved_path;
  FakeTools() : saved_path(std::getenv("PATH") ? std::getenv("PATH") : "") {
    setenv("PATH", (dir.path.string() + ":" + saved_path).c_str(), 1);
  }
  ~FakeTools() { setenv("PATH", saved_path.c_str(), 1); }
  void add(const std::string& name, const std::string& script_body) {
    const auto file = dir.path / name;
    std::ofstream(file) << "#!/bin/sh\n" << script_body << "\n";
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  }
};

}  // namespace tolvane::testing
