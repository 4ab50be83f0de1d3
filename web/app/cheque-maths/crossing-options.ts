// The crossing choices of a cheque, in display order: `value` is what a cheque
// record stores, `label` what a list shows. Every value but "no_crossing" is also
// the text printed in the crossing field.
export const noCrossing = "no_crossing";

export const crossingOptions: readonly { value: string; label: string }[] = [
  { value: noCrossing, label: "None" },
  { value: "A/C Payee", label: "A/C Payee" },
  { value: "Non Negotiable", label: "Non Negotiable" },
];
