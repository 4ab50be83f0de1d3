// A Private host address as a user types it, made into the base URL stored in
// the runtime configuration.

export const privateHostPort = 3584;

function hasExplicitPort(address: string): boolean {
  const authority = address.replace(/^https?:\/\//i, "").split(/[/?#]/, 1)[0];
  const hostAndPort = authority.slice(authority.lastIndexOf("@") + 1);
  const afterHost = hostAndPort.startsWith("[") ? hostAndPort.slice(hostAndPort.indexOf("]") + 1) : hostAndPort;
  return afterHost.includes(":");
}

// Adds "http://" when no http or https scheme is typed, and the Private host's
// port when none is typed (a Private host never listens on the scheme's
// default port). Throws the URL parser's error for text that is no address.
export function hostAddressToBaseUrl(text: string): string {
  const trimmed = text.trim();
  const address = /^https?:\/\//i.test(trimmed) ? trimmed : `http://${trimmed}`;
  const url = new URL(address);
  if (!hasExplicitPort(address)) url.port = String(privateHostPort);
  return url.href;
}
