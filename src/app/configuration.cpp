// Builds the application configuration from the compiled-in configuration data.
#include "app/configuration.hpp"

#include "support/json.hpp"

namespace tolvane::app {

namespace {

using support::Json;

// Tests presence before indexing, because operator[] on a const Json value has no defined result
// for a missing key. The failure text carries only the key name, so callers add the section or
// file it belongs to.
Result<std::string> text_at(const Json& object, const char* key) {
  if (!object.contains(key) || !object[key].is_string()) return fail(std::string(key) + " must be a text");
  return object[key].get<std::string>();
}

// Absent keys take the defaults given here, while a key of the wrong type makes value() or get()
// throw. That exception is not caught here; build_configuration turns it into a failed Result.
Result<shell::WindowSettings> read_window(const Json& data) {
  if (!data.is_object()) return fail("a window must be an object");
  shell::WindowSettings window;
  window.label = data.value("label", "main");
  window.url = data.value("url", "index.html");
  window.title = data.value("title", "");
  // The type of the default decides the type read, so 800.0 keeps a fractional width that an
  // integer default would cut off.
  window.width = data.value("width", 800.0);
  window.height = data.value("height", 600.0);
  if (data.contains("minWidth")) window.min_width = data["minWidth"].get<double>();
  if (data.contains("minHeight")) window.min_height = data["minHeight"].get<double>();
  return window;
}

Result<UpdaterSettings> read_updater(const Json& data) {
  if (!data.is_object()) return fail("the updater settings must be an object");
  UpdaterSettings updater;
  for (const auto& endpoint : data.value("endpoints", Json::array())) {
    if (!endpoint.is_string()) return fail("updater endpoints must be texts");
    updater.endpoints.push_back(endpoint.get<std::string>());
  }
  auto target = text_at(data, "target");
  auto arch = text_at(data, "arch");
  auto pubkey = text_at(data, "pubkey");
  // All three texts are read first, then the earliest failure in the order target, arch, pubkey is
  // reported, for example "updater arch must be a text".
  if (!target || !arch || !pubkey) return fail("updater " + (!target ? target.error() : !arch ? arch.error() : pubkey.error()));
  updater.target = *target;
  updater.arch = *arch;
  updater.pubkey = *pubkey;
  // The pointer reaches into the nested "windows" object, and a missing step on the path gives
  // "passive" instead of an error.
  updater.windows_install_mode = data.value("/windows/installMode"_json_pointer, "passive");
  return updater;
}

// The object check lets build call value() on the result, which throws on any other kind of JSON.
// The name prefix tells which of the three sources failed.
Result<Json> parse_source(std::string_view text, const char* name) {
  auto parsed = support::parse_json(text);
  if (!parsed) return fail(std::string(name) + ": " + parsed.error());
  if (!parsed->is_object()) return fail(std::string(name) + ": an object is required");
  return parsed;
}

Result<ApplicationConfiguration> build(std::span<const shell::EmbeddedAsset> assets,
                                       const ConfigurationSources& sources) {
  auto product = parse_source(sources.product_json, "product.json");
  if (!product) return fail(product.error());
  auto app = parse_source(sources.app_json, "app.json");
  if (!app) return fail(app.error());
  auto permissions = parse_source(sources.permissions_json, "permissions.json");
  if (!permissions) return fail(permissions.error());

  ApplicationConfiguration config;
  auto name = text_at(*product, "productName");
  auto version = text_at(*product, "version");
  auto identifier = text_at(*app, "identifier");
  if (!name || !version || !identifier) {
    return fail(!name ? name.error() : !version ? version.error() : identifier.error());
  }
  config.product_name = *name;
  config.version = *version;
  config.identifier = *identifier;

  // A missing "windows" key becomes an empty array, so it fails the size test like an explicit
  // empty list and windows[0] is never read out of range.
  const Json windows = app->value("windows", Json::array());
  if (!windows.is_array() || windows.size() != 1) return fail("exactly one window is configured");
  auto window = read_window(windows[0]);
  if (!window) return fail(window.error());
  config.windows.push_back(std::move(*window));

  // Without a "/plugins/updater" entry the default is a null value, which read_updater rejects, so
  // the updater section is required.
  auto updater = read_updater(app->value("/plugins/updater"_json_pointer, Json()));
  if (!updater) return fail(updater.error());
  config.updater = std::move(*updater);
  // This copy must come before the next line, which may replace pubkey with the release key;
  // afterwards the app.json key would be lost. With no release key both fields hold the same text.
  config.updater.development_pubkey = config.updater.pubkey;
  if (!sources.release_update_pubkey.empty()) config.updater.pubkey = std::string(sources.release_update_pubkey);

  auto semantic = support::parse_semantic_version(config.version);
  if (!semantic) return fail(semantic.error());
  config.package = PackageInformation{config.product_name, *semantic,
                                      app->value("/package/authors"_json_pointer, ""),
                                      app->value("/package/description"_json_pointer, "")};

  auto gate = shell::build_command_gate(*permissions);
  if (!gate) return fail("permissions.json: " + gate.error());
  config.gate = std::move(*gate);
  // Only the span is stored, so the caller's asset array must outlive the configuration.
  config.assets = assets;
  return config;
}

}  // namespace

Result<ApplicationConfiguration> build_configuration(std::span<const shell::EmbeddedAsset> assets,
                                                     const ConfigurationSources& sources) {
  // Catches only the JSON library's exceptions, so callers get one kind of failure for bad
  // configuration data; others, such as running out of memory, still propagate.
  try {
    return build(assets, sources);
  } catch (const Json::exception& error) {  // a value of the wrong type
    return fail(error.what());
  }
}

}  // namespace tolvane::app
