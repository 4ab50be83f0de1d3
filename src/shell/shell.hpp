#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "shell/command_call.hpp"
#include "shell/embedded_assets.hpp"
#include "shell/permissions.hpp"
#include "shell/print.hpp"

struct _WebKitWebContext;

namespace tolvane::shell {

// One window of the configuration. Sizes are logical pixels.
struct WindowSettings {
  std::string label;
  std::string url;  // an application page, served from the embedded assets
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
};

struct ShellSettings {
  WindowSettings main_window;
  std::span<const EmbeddedAsset> assets;
  CommandGate gate;
  std::filesystem::path web_data_dir;   // persistent local storage and other website data
  std::filesystem::path web_cache_dir;
  std::string window_icon_key;          // an embedded PNG shown as the window icon
};

// Test builds point the updater at a loopback server, with their own key and authority.
struct UpdaterTestSettings {
  std::string endpoint;
  std::string pubkey;
  std::string ca_file;
};

// Hooks that only test builds set.
struct TestHooks {
  // Lets a WebDriver session drive the main window (the view is created for automation).
  void (*allow_automation)(_WebKitWebContext* context, _WebKitWebView* main_view) = nullptr;
  PrintOptions print;
  std::optional<UpdaterTestSettings> updater;
  // The remote service's address the page uses in place of the built-in one (a loopback
  // stand-in of the tests).
  std::optional<std::string> remote_service_url;
  // The Private host's port in place of the product's fixed one, so test runs side by side
  // (or beside a running product) never fight over it.
  std::optional<uint16_t> private_host_port;
};

// Opens the main window on the app's page and runs the event loop on the calling
// thread, the main thread, until the window closes. Page calls of the program's own
// commands go to `handler`; plugin commands pass the settings' command gate first and
// then go to `facilities` (self-update and process control) unless the shell runs them.
void run_shell(const ShellSettings& settings, CommandHandler handler, CommandHandler facilities,
               const TestHooks& hooks);

}  // namespace tolvane::shell
