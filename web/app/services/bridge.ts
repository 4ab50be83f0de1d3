// The one way into the desktop shell. The shell installs a script message
// handler named "tolvane" whose reply is an envelope { ok, value } or
// { ok: false, error }.
import { errorText } from "../common/error-text.ts";

interface NativeMessageHandler {
  postMessage(message: { command: string; args: Record<string, unknown> }): Promise<unknown>;
}

function nativeHandler(): NativeMessageHandler | undefined {
  if (typeof window === "undefined") return undefined;
  const webkit = (window as { webkit?: { messageHandlers?: Record<string, NativeMessageHandler | undefined> } })
    .webkit;
  return webkit?.messageHandlers?.tolvane;
}

export function isDesktopShell(): boolean {
  return nativeHandler() !== undefined;
}

// A refusal's text as the shell's callers expect it: a message-less Error reads as "".
function bareText(failure: unknown): string {
  return errorText(failure, failure instanceof Error ? "" : String(failure));
}

// Resolves with the command's value. A command's own failure rejects with its
// bare error text; outside the shell the rejection is an Error object.
export async function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const handler = nativeHandler();
  if (!handler) throw new Error(`The desktop shell is not available to run "${command}".`);
  let reply: unknown;
  try {
    reply = await handler.postMessage({ command, args });
  } catch (error) {
    throw bareText(error);
  }
  if (typeof reply === "object" && reply !== null && "ok" in reply) {
    const envelope = reply as { ok: unknown; value?: unknown; error?: unknown };
    if (envelope.ok === true) return envelope.value as T;
    throw bareText(envelope.error);
  }
  throw `The desktop shell sent an unreadable reply to "${command}".`;
}

// A channel on which the shell sends a command's progress messages while it runs:
// the shell calls `window.__tolvaneChannel(id, message)` for each one, in order.
type ChannelListener = (message: unknown) => void;
const channels = new Map<number, ChannelListener>();
let nextChannelId = 1;

function channelDispatcher(id: unknown, message: unknown): void {
  if (typeof id === "number") channels.get(id)?.(message);
}

export function openChannel(onMessage: ChannelListener): { id: number; close: () => void } {
  (window as unknown as { __tolvaneChannel?: typeof channelDispatcher }).__tolvaneChannel = channelDispatcher;
  const id = nextChannelId++;
  channels.set(id, onMessage);
  return { id, close: () => channels.delete(id) };
}
