// Installs a stand-in for the desktop shell's "tolvane" message handler.
type Handler = (command: string, args: Record<string, unknown>) => unknown;

export function installFakeShell(handle: Handler): { calls: { command: string; args: Record<string, unknown> }[] } {
  const calls: { command: string; args: Record<string, unknown> }[] = [];
  (window as unknown as { webkit: unknown }).webkit = {
    messageHandlers: {
      tolvane: {
        postMessage: async ({ command, args }: { command: string; args: Record<string, unknown> }) => {
          calls.push({ command, args });
          return handle(command, args);
        },
      },
    },
  };
  return { calls };
}

export function removeFakeShell(): void {
  delete (window as unknown as { webkit?: unknown }).webkit;
}

export const answer = (value: unknown) => ({ ok: true, value });
export const refuse = (error: unknown) => ({ ok: false, error });
