// Entry of the test build: the product with WebDriver automation of its window. Only the
// end-to-end tests run it.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/start.hpp"
#include "shell/automation.hpp"

int main() {
  tolvane::shell::TestHooks hooks;
  hooks.allow_automation = tolvane::shell::allow_automation;
  // Prints go straight to this PDF file instead of the print dialog.
  if (const char* pdf = std::getenv("TOLVANE_TEST_PRINT_PDF"); pdf && *pdf) hooks.print.pdf_output = pdf;
  // The updater asks a loopback test server, trusting the test's own authority and key.
  if (const char* endpoint = std::getenv("TOLVANE_TEST_UPDATE_ENDPOINT"); endpoint && *endpoint) {
    const char* pubkey = std::getenv("TOLVANE_TEST_UPDATE_PUBKEY");
    const char* ca_file = std::getenv("TOLVANE_TEST_UPDATE_CA_FILE");
    hooks.updater = tolvane::shell::UpdaterTestSettings{endpoint, pubkey ? pubkey : "", ca_file ? ca_file : ""};
  }
  // The page asks a loopback stand-in of the remote service instead of the real one.
  if (const char* remote = std::getenv("TOLVANE_TEST_REMOTE_SERVICE_URL"); remote && *remote) {
    hooks.remote_service_url = remote;
  }
  // Each test run's Private host listens on a port of its own choosing.
  if (const char* port = std::getenv("TOLVANE_TEST_PRIVATE_HOST_PORT"); port && *port) {
    const std::string_view text = port;
    uint16_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc{} || end != text.data() + text.size() || number == 0) {
      std::fprintf(stderr, "TOLVANE_TEST_PRIVATE_HOST_PORT is not a port: %s\n", port);
      return 2;
    }
    hooks.private_host_port = number;
  }
  tolvane::app::start(hooks);
}
