// A value that keeps its identity while its key stays the same: an effect depending on
// it reruns when the key changes, not on every render that builds an equal value.
import { useState } from "react";

export function useKeyedValue<T>(value: T, key: string): T {
  const [held, setHeld] = useState({ key, value });
  if (held.key !== key) {
    // Adjusting state while rendering: React renders again at once with the new value.
    setHeld({ key, value });
    return value;
  }
  return held.value;
}
