// What graphics the window can count on.
#include "shell/graphics.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <ranges>
#include <vector>

namespace tolvane::shell {

namespace {

// Mesa marks its software device (llvmpipe, softpipe, swrast) with this extension.
constexpr std::string_view software_device_extension = "EGL_MESA_device_software";

// Compares whole words of the space-separated list. A plain substring search would find
// "EGL_EXT_device_query" inside "EGL_EXT_device_query_name", which is a different extension.
bool has_extension(std::string_view extensions, std::string_view name) {
  return std::ranges::any_of(extensions | std::views::split(' '),
                             [name](auto word) { return std::string_view(word.begin(), word.end()) == name; });
}

}  // namespace

// One device without the software mark is enough for false; an empty list gives true, as all_of
// does.
bool only_software_devices(std::span<const std::string_view> device_extensions) {
  return std::ranges::all_of(device_extensions,
                             [](std::string_view extensions) { return has_extension(extensions, software_device_extension); });
}

bool gl_is_software_only() {
  // With no display, EGL returns its client extensions, or null where it does not support that
  // query.
  const char* client_extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!client_extensions || !has_extension(client_extensions, "EGL_EXT_device_enumeration") ||
      !has_extension(client_extensions, "EGL_EXT_device_query")) {
    return false;
  }
  auto query_devices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
  auto query_string = reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(eglGetProcAddress("eglQueryDeviceStringEXT"));
  if (!query_devices || !query_string) return false;
  EGLint count = 0;
  // The first call passes no array and only learns the count; the second fills the array.
  if (!query_devices(0, nullptr, &count) || count < 0) return false;
  std::vector<EGLDeviceEXT> devices(static_cast<size_t>(count));
  if (count > 0 && !query_devices(count, devices.data(), &count)) return false;
  std::vector<std::string_view> extensions;
  // The second call writes `count` again and may report fewer devices, so only the filled entries
  // are read.
  for (EGLDeviceEXT device : devices | std::views::take(count)) {
    const char* text = query_string(device, EGL_EXTENSIONS);
    // A device without a string counts as hardware, because an empty list lacks the software mark.
    extensions.emplace_back(text ? text : "");
  }
  return only_software_devices(extensions);
}

}  // namespace tolvane::shell
