// The start-up sequence: Private host state, native commands, configuration, then the window.
#include "app/start.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "app/app_dirs.hpp"
#include "app/identity_linux.hpp"
#include "app/native_commands.hpp"
#include "printers/printers.hpp"
#include "private_server/server/lifecycle.hpp"
#include "shell/embedded_assets.hpp"
#include "shell/print.hpp"
#include "shell/process_control.hpp"
#include "shell/update_commands.hpp"
#include "support/text.hpp"

namespace tolvane::app {

namespace {

// 8 * 1024 * 1024 is 8388608 bytes. The text of the thread creation error names this size too, so
// change both together.
constexpr size_t configuration_stack_bytes = 8 * 1024 * 1024;
constexpr int fatal_exit_status = 101;

// _exit runs no atexit handlers or static destructors and writes out no stdio buffers, so the line
// is flushed explicitly first.
[[noreturn]] void exit_fatally(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  _exit(fatal_exit_status);
}

// The application data folder, known once the configuration is built. It is set before
// the window opens and read only by commands the window sends afterwards.
struct AppDataSlot {
  std::optional<Result<std::filesystem::path>> dir;
};

// Adapts the manager's typed status callback to the JSON answer the command layer expects. The
// answer is moved into the returned callback, so it outlives the dispatching call and can be used
// once the work finishes later.
private_server::StatusCallback answer_with_status(StatusAnswer answer) {
  return [answer = std::move(answer)](Result<private_server::PrivateServerStatus> status) {
    if (status) {
      answer(private_server::status_to_json(*status));
    } else {
      answer(fail(status.error()));
    }
  };
}

// The three server functions each capture the shared pointer by value, which keeps the manager
// alive for as long as the command handler exists. The print settings are copied out of the hooks
// for the same reason: the returned functions hold no reference to either parameter.
NativeServices native_services(const std::shared_ptr<private_server::PrivateServerManager>& manager,
                               const shell::TestHooks& hooks) {
  NativeServices services;
  services.list_printers = []() -> Result<support::OrderedJson> {
    auto inventory = printers::list_printers(printers::current_printer_platform());
    if (!inventory) return fail(inventory.error());
    return printers::inventory_to_json(*inventory);
  };
  services.get_machine_id = [] { return linux_os::get_machine_id(); };
  services.get_device_name = [] { return linux_os::get_device_name(); };
  services.open_external_url = [](const std::string& url) { return linux_os::open_external_url(url); };
  services.print_current_webview = [print = hooks.print](const shell::CallingWindow& window) {
    return shell::print_current_webview(window, print);
  };
  services.start_private_server = [manager](bool lan_access, StatusAnswer answer) {
    private_server::start_private_server(*manager, lan_access, answer_with_status(std::move(answer)));
  };
  services.private_server_status = [manager](StatusAnswer answer) {
    private_server::private_server_status(*manager, answer_with_status(std::move(answer)));
  };
  services.stop_private_server = [manager](StatusAnswer answer) {
    private_server::stop_private_server(*manager, answer_with_status(std::move(answer)));
  };
  return services;
}

// Takes the configuration by value because its first window and its gate are moved out. The window
// list must not be empty, as front() is taken without a check. A failed data folder is reported
// before the cache folder is looked up.
Result<shell::ShellSettings> shell_settings(ApplicationConfiguration config,
                                            const Result<std::filesystem::path>& data_dir) {
  if (!data_dir) return fail(data_dir.error());
  auto cache_dir = app_cache_dir(config.identifier);
  if (!cache_dir) return fail(cache_dir.error());
  // Both folders get a subfolder of the same name: a data folder /d and a cache folder /c give
  // /d/webview and /c/webview.
  return shell::ShellSettings{std::move(config.windows.front()), config.assets, std::move(config.gate),
                              *data_dir / "webview", *cache_dir / "webview", "/brand/zq-logo-app.png"};
}

// The self-update facility's state; test builds swap the endpoint, key and authority.
std::shared_ptr<shell::update::UpdaterState> updater_state(const ApplicationConfiguration& config,
                                                           const std::filesystem::path& executable,
                                                           const shell::TestHooks& hooks) {
  auto state = std::make_shared<shell::update::UpdaterState>();
  auto& updater = state->config;
  updater.endpoints = config.updater.endpoints;
  updater.names = {config.updater.target, config.updater.arch, config.version};
  updater.pubkey = config.updater.pubkey;
  updater.development_pubkey = config.updater.development_pubkey;
  // A product name P at version 1.2.0 is sent as "P/1.2.0".
  updater.fetch.user_agent = config.product_name + "/" + config.version;
  updater.installed_executable = executable;
  // The overrides come after the configured values are filled in, so they win. The whole endpoint
  // list is replaced by the single test endpoint, while the names, the user agent and the
  // development key stay as configured.
  if (hooks.updater) {
    updater.endpoints = {hooks.updater->endpoint};
    updater.pubkey = hooks.updater->pubkey;
    updater.fetch.ca_file = hooks.updater->ca_file;
    updater.refuse_development_key = false;
  }
  return state;
}

}  // namespace

// The job lives on this function's stack and the new thread writes its outcome there. That works
// because the join below waits for the thread to finish before the job is read or goes out of
// scope.
ApplicationConfiguration build_configuration_or_exit(const std::function<Result<ApplicationConfiguration>()>& build) {
  struct Job {
    const std::function<Result<ApplicationConfiguration>()>* build;
    std::optional<Result<ApplicationConfiguration>> outcome;
  } job{&build, std::nullopt};

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, configuration_stack_bytes);
  pthread_t thread;
  const int error = pthread_create(
      &thread, &attributes,
      [](void* data) -> void* {
        auto* job = static_cast<Job*>(data);
        // Linux limits a thread name to 15 characters plus the terminator; a longer name is
        // refused and the thread keeps its old one.
        pthread_setname_np(pthread_self(), "gen-config");
        job->outcome = (*job->build)();
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attributes);
  // pthread_create returns its error number and leaves errno alone, so the text is made from the
  // return value. This check also has to come before the join, which needs a thread that exists.
  if (error != 0) exit_fatally("unable to create thread with 8MiB stack: " + support::os_error_text(error));
  pthread_join(thread, nullptr);

  // The first dereference opens the optional, which the joined thread has filled; the test then
  // applies to the Result inside it. The return below dereferences twice to reach the
  // configuration itself.
  if (!*job.outcome) exit_fatally("Creating the generated configuration failed fatally: " + job.outcome->error());
  return std::move(**job.outcome);
}

void start(const shell::TestHooks& hooks) {
  // Read before anything can replace the file: restart starts whatever is installed here.
  const auto executable = shell::current_executable_path();
  auto app_data = std::make_shared<AppDataSlot>();
  // Without a port in the hooks, the options keep their own default.
  private_server::PrivateServerOptions server_options;
  if (hooks.private_host_port) server_options.port = *hooks.private_host_port;
  // The manager is created before the data folder is known, so it gets a function that looks the
  // folder up when asked. Until the slot is filled that function answers an error; afterwards it
  // passes on the stored result, which can itself be a failure.
  auto manager = private_server::make_private_server_manager(
      [app_data]() -> Result<std::filesystem::path> {
        if (!app_data->dir) return fail("The application is still starting.");
        return *app_data->dir;
      },
      std::move(server_options));
  shell::CommandHandler handler = make_native_command_handler(native_services(manager, hooks));

  ApplicationConfiguration config = build_configuration_or_exit(
      [] { return build_configuration(shell::embedded_asset_table(), built_in_configuration_sources()); });
  // The slot has no lock. It must be filled before run_shell starts delivering commands that may
  // read it.
  app_data->dir = app_data_dir(config.identifier);
  // This has to precede the call to shell_settings, which moves the configuration away; the
  // updater state copies its endpoints, keys and version first. An unknown executable path is
  // passed on as an empty path.
  auto facilities = shell::make_update_command_handler(updater_state(config, executable.value_or(""), hooks));

  auto settings = shell_settings(std::move(config), *app_data->dir);
  // A missing data or cache folder ends the process here, before a window is opened.
  if (!settings) exit_fatally("Unable to build the application: " + settings.error());
  shell::run_shell(*settings, std::move(handler), std::move(facilities), hooks);

  // The process ends with the window. Nothing is stopped or flushed on the way out: a
  // running Private host and its runtime threads end with the process.
  std::fflush(nullptr);
  // Skipping static destructors means threads that are still running do not meet destroyed
  // globals. The call does not return, which also keeps the promise of the noreturn declaration.
  _exit(0);
}

}  // namespace tolvane::app
