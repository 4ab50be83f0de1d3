// Debian's Chromium, started the same way by every browser test: never a downloaded browser,
// and no background traffic off this machine.
export function chromiumLaunchOptions() {
  return {
    executablePath: process.env.CHROMIUM_PATH || "/usr/bin/chromium",
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  };
}
