/** Decimal places of an amount: 0 to 4. Records carry it as a plain number. */
export type DecimalPlaces = number;

export const decimalPlaceOptions: readonly DecimalPlaces[] = [0, 1, 2, 3, 4];

/** An amount split into whole units and the first D fraction digits read as an integer. */
export interface ParsedAmount {
  major: bigint;
  minor: number;
}

// Records and forms hand us plain numbers; a stray value must not make BigInt throw mid-render.
function placesOf(decimalPlaces: DecimalPlaces): number {
  return Number.isFinite(decimalPlaces) ? Math.min(4, Math.max(0, Math.trunc(decimalPlaces))) : 0;
}

function scaleOf(places: number): bigint {
  return 10n ** BigInt(places);
}

/** Puts a "," before every group of three digits counted from the right of a digit string. */
export function groupThousands(digits: string): string {
  return digits.replace(/\B(?=(\d{3})+$)/g, ",");
}

/**
 * Reads an amount text. Every character other than an ASCII digit or "." is ignored
 * (commas, currency letters, spaces, a minus sign); extra fraction digits are cut, never
 * rounded. Answers null when no digit or point is left or when there are two points.
 */
export function parseAmount(text: string, decimalPlaces: DecimalPlaces): ParsedAmount | null {
  const places = placesOf(decimalPlaces);
  const kept = text.replace(/[^0-9.]/g, "");
  if (kept === "") return null;
  const pieces = kept.split(".");
  if (pieces.length > 2) return null;
  const [whole, fraction = ""] = pieces;
  const major = BigInt(whole === "" ? "0" : whole);
  const minor = places === 0 ? 0 : Number(fraction.padEnd(places, "0").slice(0, places));
  return { major, minor };
}

/**
 * The filter applied to an amount field on every keystroke: digits and one point, thousands
 * commas, at most D fraction digits. A trailing point is kept so the user can go on typing.
 */
export function formatAmountInput(text: string, decimalPlaces: DecimalPlaces): string {
  const places = placesOf(decimalPlaces);
  const kept = text.replace(/[^0-9.]/g, "");
  if (kept === "") return "";
  const point = kept.indexOf(".");
  const whole = point < 0 ? kept : kept.slice(0, point);
  const integer = groupThousands(whole.replace(/^0+(?=\d)/, "") || "0");
  if (places === 0 || point < 0) return integer;
  const fraction = kept.slice(point + 1).replace(/\./g, "").slice(0, places);
  return `${integer}.${fraction}`;
}

export function toMinorUnits(amount: ParsedAmount, decimalPlaces: DecimalPlaces): bigint {
  return amount.major * scaleOf(placesOf(decimalPlaces)) + BigInt(amount.minor);
}

/** The inverse of `toMinorUnits` for a non-negative count of minor units. */
export function fromMinorUnits(units: bigint, decimalPlaces: DecimalPlaces): ParsedAmount {
  const scale = scaleOf(placesOf(decimalPlaces));
  return { major: units / scale, minor: Number(units % scale) };
}

/** Writes minor units as an amount text with exactly D fraction digits. */
export function formatMinorUnits(units: bigint, decimalPlaces: DecimalPlaces): string {
  if (units < 0n) return `-${formatMinorUnits(-units, decimalPlaces)}`;
  const places = placesOf(decimalPlaces);
  if (places === 0) return groupThousands(units.toString());
  const scale = scaleOf(places);
  const fraction = (units % scale).toString().padStart(places, "0");
  return `${groupThousands((units / scale).toString())}.${fraction}`;
}

/** Sum in minor units of the amount texts that parse; the others add nothing. */
export function sumAmounts(texts: Iterable<string>, decimalPlaces: DecimalPlaces): bigint {
  let total = 0n;
  for (const text of texts) {
    const amount = parseAmount(text, decimalPlaces);
    if (amount) total += toMinorUnits(amount, decimalPlaces);
  }
  return total;
}
