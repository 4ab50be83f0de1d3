export type CaseMode = "upper" | "lower" | "capitalize";

/** Unknown or absent modes leave the text as it is. */
export function applyCaseMode(text: string, mode: string | null | undefined): string {
  if (text === "") return text;
  switch (mode) {
    case "upper":
      return text.toUpperCase();
    case "lower":
      return text.toLowerCase();
    case "capitalize":
      return text
        .toLowerCase()
        .split(/\s+/)
        .filter((piece) => piece !== "")
        .map(capitalizeFirst)
        .join(" ");
    default:
      return text;
  }
}

function capitalizeFirst(piece: string): string {
  const first = String.fromCodePoint(piece.codePointAt(0)!);
  return first.toUpperCase() + piece.slice(first.length);
}
