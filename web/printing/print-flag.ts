// The print-active flag of a deck that is ready at once (voucher pages, cheque backs): set
// it, open the print dialog, and clear it when printing has really ended. Each request
// carries its own token, so the end of an older print never clears a newer one.
import { useCallback, useRef, useState } from "react";
import { runPrintSequence } from "./print-sequence.ts";

export interface PrintFlag {
  /** Give this to the deck as its active flag. */
  active: boolean;
  /** Rejects when there is no print dialog; the flag is cleared either way. */
  print: () => Promise<void>;
}

export function usePrintFlag(): PrintFlag {
  const [heldToken, setHeldToken] = useState<number | null>(null);
  const lastToken = useRef(0);
  const print = useCallback(() => {
    lastToken.current += 1;
    const token = lastToken.current;
    return runPrintSequence({
      setTarget: () => setHeldToken(token),
      clearTarget: () => setHeldToken((current) => (current === token ? null : current)),
      waitForDeck: false,
    });
  }, []);
  return { active: heldToken !== null, print };
}
