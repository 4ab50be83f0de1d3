// The text shown for a failed load or action: the failure's own message (an Error's,
// or the bare text the desktop shell rejects with), else the operation's fallback.
export function errorText(failure: unknown, fallback: string): string {
  if (failure instanceof Error && failure.message) return failure.message;
  if (typeof failure === "string" && failure) return failure;
  return fallback;
}
