// How typed names are tidied and matched: bank and payee names before they are sent,
// and a typed name against the saved payees in the pickers, the add-payee dialog and
// the payees directory.
import type { Payee } from "./records.ts";

export function normalizeName(text: string): string {
  return text.trim().replace(/\s+/g, " ");
}

export function trimToNull(text: string | null | undefined): string | null {
  const trimmed = (text ?? "").trim();
  return trimmed ? trimmed : null;
}

// A fixed base locale at accent sensitivity: "ACME" matches "Acme", "Café" does not match
// "Cafe". Never the runtime's default, which under LANG=C tells letter case apart.
const nameCollator = new Intl.Collator("en", { sensitivity: "accent" });

// The first saved payee whose stored name equals `name` in that collation.
export function findSavedPayee(payees: readonly Payee[], name: string): Payee | undefined {
  return payees.find((payee) => nameCollator.compare(payee.name, name) === 0);
}

// Every payee for a blank search, else those whose name contains the normalised search,
// both lower-cased; the list keeps its order.
export function filterPayees(payees: readonly Payee[], query: string): Payee[] {
  const needle = normalizeName(query).toLowerCase();
  if (!needle) return [...payees];
  return payees.filter((payee) => payee.name.toLowerCase().includes(needle));
}
