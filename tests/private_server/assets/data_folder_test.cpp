/*
 * Checks that a started Private host keeps its data folder closed to other users and clears away
 * uploads that were cut short. The same steps run on a new folder and on one prepared with loose
 * permissions and leftovers: start the host, activate it, upload an image, then compare
 * permissions and the asset listing. The umask is fixed for the whole test so that the results do
 * not depend on the environment.
 */
#include <sys/stat.h>

#include <fstream>

#include "private_server/assets/assets_host.hpp"

namespace tolvane::private_server {
namespace {

using support::Json;
using namespace testing;

mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  // A missing path reads as mode 0, which matches none of the expected modes, so the checks below
  // also prove that the files exist.
  if (::stat(path.c_str(), &info) != 0) return 0;
  // Drops the file type bits and keeps the permission, set-id and sticky bits.
  return info.st_mode & 07777;
}

// Sets the process umask for the scope, so what a new file gets is known.
struct Umask {
  mode_t saved;
  // umask returns the previous mask as it sets the new one; the destructor puts it back, because
  // the mask belongs to the whole process.
  explicit Umask(mode_t mask) : saved(::umask(mask)) {}
  ~Umask() { ::umask(saved); }
};

// What an older version or a crash may have left in the data folder.
void leave_earlier_run(const std::filesystem::path& data_dir) {
  // Must come first, since the lines after it write into the folders it creates.
  Database::initialize(data_dir).value();
  std::ofstream(data_dir / "assets" / "upload_0b7e2c1e-5f0c-4d6a-9a51-1c2d3e4f5a6b.part") << "cut short";
  std::ofstream(data_dir / "assets" / "kept.png") << "an earlier upload";
  std::ofstream(data_dir / "outside.png") << "not an asset";
  std::filesystem::create_symlink(data_dir / "outside.png", data_dir / "assets" / "link.png");
  std::ofstream(data_dir / (std::string(database_file_name) + "-wal")) << "";
  // The walk does not yield data_dir itself, which is why that gets its own chmod afterwards.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data_dir)) {
    ::chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
  }
  ::chmod(data_dir.c_str(), 0755);
}

TEST(DataFolder, IsTheOwnersAloneAndHoldsNoCutShortUpload) {
  // Under this mask a file created with 0666 ends up as 0644, so a result of 0600 has to come from
  // the host itself.
  const Umask open_to_others(022);
  for (const bool earlier_run : {false, true}) {
    SCOPED_TRACE(earlier_run ? "folder left by an earlier run" : "new folder");
    TempDir app_data;
    const auto data_dir = app_data.path / "private";
    if (earlier_run) leave_earlier_run(data_dir);
    PrivateServerOptions options;
    // Port 0 lets the system pick a free port; the real one is read back after the start.
    options.port = 0;
    options.handlers = registered_handlers();
    auto manager = make_private_server_manager(
        [dir = app_data.path]() -> Result<std::filesystem::path> { return dir; }, std::move(options));
    const uint16_t port = port_of(start_host(*manager, false).value());

    const auto set_up = send_once(port, body_request("POST", "/api/private/activate", "application/json",
                                                     R"({"deploymentMode":"private","deviceId":"host-1"})"));
    ASSERT_EQ(set_up->status, 200);
    const auto uploaded = send_once(
        port, body_request("POST", "/api/app/uploads/image", "multipart/form-data; boundary=" + std::string(form_boundary),
                           multipart_body({file_part(png_bytes())}), device_header("host-1")));
    ASSERT_EQ(uploaded->status, 200) << uploaded->body;
    const std::string key = json_of(*uploaded)["upload"]["key"];

    const std::string database = std::string(database_file_name);
    // Compared while the manager is still alive, because SQLite normally removes the -wal and -shm
    // files when the last connection closes.
    const struct {
      std::filesystem::path path;
      mode_t mode;
    } expected[] = {
        {data_dir, 0700},
        {data_dir / "assets", 0700},
        {data_dir / "backups", 0700},
        {data_dir / "logs", 0700},
        {data_dir / database, 0600},
        {data_dir / (database + "-wal"), 0600},
        {data_dir / (database + "-shm"), 0600},
        {data_dir / "assets" / key, 0600},
    };
    // Asset files an earlier version wrote readable by others are closed too, and a link
    // in the folder does not carry the change outside it.
    if (earlier_run) {
      EXPECT_EQ(mode_of(data_dir / "assets" / "kept.png"), 0600);
      EXPECT_EQ(mode_of(data_dir / "outside.png"), 0644);
    }
    for (const auto& file : expected) EXPECT_EQ(mode_of(file.path), file.mode) << file.path;

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(data_dir / "assets")) {
      names.push_back(entry.path().filename());
    }
    // Directory order is unspecified, hence the sort. The expected list relies on the new key
    // sorting before "kept.png"; the .part file must be absent.
    std::sort(names.begin(), names.end());
    const std::vector<std::string> left =
        earlier_run ? std::vector<std::string>{key, "kept.png", "link.png"} : std::vector<std::string>{key};
    EXPECT_EQ(names, left);
  }
}

}  // namespace
}  // namespace tolvane::private_server
