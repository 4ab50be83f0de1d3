// Every request to another program goes out through here, so a failure to connect reads
// as what could not be reached and what to do, never as the engine's own text ("Load
// failed", "Failed to fetch").

export type Peer = "host" | "remote";

export function unreachableText(peer: Peer, url: string): string {
  const address = new URL(url).host;
  return peer === "host"
    ? `Could not reach the Private host at ${address}. Check the address and that the host is running.`
    : `Could not reach the remote service at ${address}. Check this computer's internet connection and try again.`;
}

// An aborted request keeps its own reason (a time limit, a replaced run).
export async function fetchFrom(peer: Peer, url: string, init?: RequestInit): Promise<Response> {
  try {
    return await fetch(url, init);
  } catch (failure) {
    if (init?.signal?.aborted) throw failure;
    throw new Error(unreachableText(peer, url), { cause: failure });
  }
}
