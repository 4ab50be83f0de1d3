// The print target of a cheque screen and the print sequence that sets it. Each request
// carries its own token, so the end of an older print never clears a newer one.
import { useCallback, useRef, useState } from "react";
import type { PrintTarget } from "./print-deck.tsx";
import { runPrintSequence } from "./print-sequence.ts";

interface HeldTarget {
  target: Exclude<PrintTarget, null>;
  token: number;
}

export interface ChequePrintTarget {
  /** Give this to `PrintDeck`. */
  printTarget: PrintTarget;
  /** Prints every cheque ("all") or the one with this id; rejects when there is no print dialog. */
  printCheques: (target: "all" | string) => Promise<void>;
}

export function useChequePrintTarget(): ChequePrintTarget {
  const [held, setHeld] = useState<HeldTarget | null>(null);
  const lastToken = useRef(0);
  const printCheques = useCallback((target: "all" | string) => {
    lastToken.current += 1;
    const token = lastToken.current;
    return runPrintSequence({
      setTarget: () => setHeld({ target, token }),
      clearTarget: () => setHeld((current) => (current?.token === token ? null : current)),
    });
  }, []);
  return { printTarget: held?.target ?? null, printCheques };
}
