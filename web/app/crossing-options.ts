// The crossing choices of a cheque, in display order: `value` is what a cheque
// record stores, `label` what a list shows.
export const crossingOptions: readonly { value: string; label: string }[] = [
  { value: "no_crossing", label: "None" },
  { value: "A/C Payee", label: "A/C Payee" },
  { value: "Non Negotiable", label: "Non Negotiable" },
];
