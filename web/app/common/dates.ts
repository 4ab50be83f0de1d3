// The app's own date texts and calendar arithmetic: fixed English formats and month
// names, never the runtime's locale, so every screen and every printed cheque agree.
export type DateFormat = "dd/mm/yyyy" | "mm/dd/yyyy" | "yyyy-mm-dd" | "dd-mm-yyyy";

export const dateFormatOptions: readonly { value: DateFormat; label: string }[] = [
  { value: "dd/mm/yyyy", label: "DD/MM/YYYY" },
  { value: "mm/dd/yyyy", label: "MM/DD/YYYY" },
  { value: "yyyy-mm-dd", label: "YYYY-MM-DD" },
  { value: "dd-mm-yyyy", label: "DD-MM-YYYY" },
];

// A fixed table rather than the runtime's locale data, so every web view prints the same names.
export const monthNames: readonly string[] = [
  "January", "February", "March", "April", "May", "June",
  "July", "August", "September", "October", "November", "December",
];

export const shortMonthNames: readonly string[] = monthNames.map((name) => name.slice(0, 3));

/** Local midnight of a calendar day; years below 100 are taken literally, not as 19xx. */
export function localDate(year: number, monthIndex: number, day: number): Date {
  const date = new Date(2000, 0, 1);
  date.setFullYear(year, monthIndex, day);
  return date;
}

export function daysInMonth(year: number, monthIndex: number): number {
  return localDate(year, monthIndex + 1, 0).getDate();
}

const twoDigits = (n: number) => String(n).padStart(2, "0");
// Always four digits, so a year such as 225 reads back as the same date.
const fourDigits = (n: number) => String(n).padStart(4, "0");

/** The local calendar day as "DD/MM/YYYY". */
export function formatDate(date: Date): string {
  return `${twoDigits(date.getDate())}/${twoDigits(date.getMonth() + 1)}/${fourDigits(date.getFullYear())}`;
}

/** Reads exactly "DD/MM/YYYY" naming a real day with a year of 100 or later; else null. */
export function parseDate(text: string): Date | null {
  const match = /^(\d{2})\/(\d{2})\/(\d{4})$/.exec(text);
  if (!match) return null;
  const [day, month, year] = match.slice(1).map(Number);
  if (year < 100) return null;
  const date = localDate(year, month - 1, day);
  const exact = date.getFullYear() === year && date.getMonth() === month - 1 && date.getDate() === day;
  return exact ? date : null;
}

/** Rewrites a "DD/MM/YYYY" text in a date field's format; text that is no date stays as typed. */
export function formatDateAs(text: string, dateFormat: string | null | undefined): string {
  const date = parseDate(text);
  if (!date) return text;
  const dd = twoDigits(date.getDate());
  const mm = twoDigits(date.getMonth() + 1);
  const yyyy = fourDigits(date.getFullYear());
  switch (dateFormat) {
    case "mm/dd/yyyy":
      return `${mm}/${dd}/${yyyy}`;
    case "yyyy-mm-dd":
      return `${yyyy}-${mm}-${dd}`;
    case "dd-mm-yyyy":
      return `${dd}-${mm}-${yyyy}`;
    default:
      return `${dd}/${mm}/${yyyy}`;
  }
}

/**
 * Moves a date by whole months, holding the day at the target month's last day when it is
 * shorter (31/01 + 1 month is 28/02 or 29/02).
 */
export function addMonthsClamped(date: Date, months: number): Date {
  const index = date.getMonth() + months;
  const year = date.getFullYear() + Math.floor(index / 12);
  const monthIndex = ((index % 12) + 12) % 12;
  return localDate(year, monthIndex, Math.min(date.getDate(), daysInMonth(year, monthIndex)));
}

/** "April 2026". */
export function monthLabel(date: Date): string {
  return `${monthNames[date.getMonth()]} ${date.getFullYear()}`;
}

/**
 * The cells of a Monday-first calendar page for the date's month: blanks before the 1st,
 * one date per day, blanks to fill the last week.
 */
export function monthGrid(date: Date): (Date | null)[] {
  const year = date.getFullYear();
  const monthIndex = date.getMonth();
  const leading = (localDate(year, monthIndex, 1).getDay() + 6) % 7;
  const cells: (Date | null)[] = Array.from({ length: leading }, () => null);
  for (let day = 1; day <= daysInMonth(year, monthIndex); day += 1) {
    cells.push(localDate(year, monthIndex, day));
  }
  while (cells.length % 7 !== 0) cells.push(null);
  return cells;
}

export function isSameDay(a: Date, b: Date): boolean {
  return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();
}
