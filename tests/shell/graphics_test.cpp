/*
 * Checks that a list of EGL extension strings, one per device, counts as software-only when every
 * string names EGL_MESA_device_software as a whole word.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "shell/graphics.hpp"

using tolvane::shell::only_software_devices;

TEST(Graphics, SoftwareOnlyWhenEveryDeviceIsMesasSoftwareRasteriser) {
  struct Case {
    const char* name;
    std::vector<std::string_view> devices;
    bool software_only;
  };
  const Case cases[] = {
      {"no device at all", {}, true},
      {"the software device alone", {"EGL_MESA_device_software EGL_EXT_device_drm_render_node"}, true},
      {"a GPU beside the software device",
       {"EGL_EXT_device_drm EGL_EXT_device_drm_render_node", "EGL_MESA_device_software"},
       false},
      {"a GPU alone (another vendor's EGL)", {"EGL_NV_device_cuda EGL_EXT_device_drm"}, false},
      {"an extension whose name only begins the same", {"EGL_MESA_device_software_x"}, false},
      {"a device with no extension string", {""}, false},
  };
  // An empty list gives true, while one GPU beside the software device gives false. The name
  // ending in `_x` shows that a plain substring search would not do.
  for (const Case& c : cases) EXPECT_EQ(only_software_devices(c.devices), c.software_only) << c.name;
}
