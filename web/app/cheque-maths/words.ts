import type { ParsedAmount } from "./money.ts";

export interface Currency {
  code: string;
  majorSingular: string;
  majorPlural: string;
  minorSingular: string;
  minorPlural: string;
}

/** The first entry also stands for every code not in the table. */
export const currencies: readonly Currency[] = [
  { code: "AED", majorSingular: "Dirham", majorPlural: "Dirhams", minorSingular: "Fil", minorPlural: "Fils" },
  { code: "USD", majorSingular: "Dollar", majorPlural: "Dollars", minorSingular: "Cent", minorPlural: "Cents" },
  { code: "EUR", majorSingular: "Euro", majorPlural: "Euros", minorSingular: "Cent", minorPlural: "Cents" },
  { code: "GBP", majorSingular: "Pound", majorPlural: "Pounds", minorSingular: "Penny", minorPlural: "Pence" },
  { code: "SAR", majorSingular: "Riyal", majorPlural: "Riyals", minorSingular: "Halala", minorPlural: "Halalas" },
];

/** Exact, case-sensitive match; any other code gives the AED entry. */
export function currencyByCode(code: string): Currency {
  return currencies.find((currency) => currency.code === code) ?? currencies[0];
}

export const numberWords: readonly string[] = [
  "Zero", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten",
  "Eleven", "Twelve", "Thirteen", "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen",
];

/** Tens words for the tens digits 2 to 9. */
export const tensWords: readonly string[] = [
  "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety",
];

/** Largest first. */
export const scaleWords: readonly { value: bigint; word: string }[] = [
  { value: 10n ** 18n, word: "Quintillion" },
  { value: 10n ** 15n, word: "Quadrillion" },
  { value: 10n ** 12n, word: "Trillion" },
  { value: 10n ** 9n, word: "Billion" },
  { value: 10n ** 6n, word: "Million" },
  { value: 10n ** 3n, word: "Thousand" },
];

/** The singular only for exactly 1; zero takes the plural. */
export function unitName(count: number | bigint, singular: string, plural: string): string {
  return Number(count) === 1 ? singular : plural;
}

/** Words of 0 to 999, without hyphens or "and". */
export function wordsBelowThousand(n: number): string {
  if (n < 20) return numberWords[n];
  if (n < 100) {
    const tens = tensWords[Math.floor(n / 10) - 2];
    return n % 10 === 0 ? tens : `${tens} ${numberWords[n % 10]}`;
  }
  const hundreds = `${numberWords[Math.floor(n / 100)]} Hundred`;
  return n % 100 === 0 ? hundreds : `${hundreds} ${wordsBelowThousand(n % 100)}`;
}

/** Words of any non-negative integer; counts above the largest scale are worded recursively. */
export function integerToWords(n: bigint): string {
  if (n < 1000n) return wordsBelowThousand(Number(n));
  const scale = scaleWords.find(({ value }) => value <= n)!;
  const head = `${integerToWords(n / scale.value)} ${scale.word}`;
  const rest = n % scale.value;
  return rest === 0n ? head : `${head} ${integerToWords(rest)}`;
}

/** Unit names appear only when there is a minor part: 1,500.00 reads "One Thousand Five Hundred Only". */
export function amountInWords(amount: ParsedAmount, currency: Currency): string {
  const major = integerToWords(amount.major);
  if (amount.minor <= 0) return `${major} Only`;
  const majorUnit = unitName(amount.major, currency.majorSingular, currency.majorPlural);
  const minorUnit = unitName(amount.minor, currency.minorSingular, currency.minorPlural);
  return `${major} ${majorUnit} and ${integerToWords(BigInt(amount.minor))} ${minorUnit} Only`;
}
