// Answers the program's GTK dialogs the way a person would, with keystrokes through
// xdotool on the test display.
import { execFile } from "node:child_process";
import { promisify } from "node:util";

const run = promisify(execFile);

async function xdotool(...args: string[]): Promise<string> {
  const { stdout } = await run("xdotool", args, { timeout: 30_000 });
  return stdout.trim();
}

/** Waits for the dialog whose title is exactly `title`, gives it the keyboard and types into it. */
export async function answerDialog(title: string, ...steps: ({ keys: string } | { text: string })[]): Promise<void> {
  const found = await xdotool("search", "--sync", "--onlyvisible", "--name", `^${title}$`);
  const window = found.split("\n")[0];
  await xdotool("windowfocus", "--sync", window);
  for (const step of steps) {
    if ("keys" in step) await xdotool("key", "--clearmodifiers", ...step.keys.split(" "));
    else await xdotool("type", "--delay", "15", step.text);
  }
}
