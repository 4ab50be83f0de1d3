import { clsx, type ClassValue } from "clsx";
import { twMerge } from "tailwind-merge";

// Joins class inputs; a later class wins over an earlier one for the same property and state.
export function cn(...inputs: ClassValue[]): string {
  return twMerge(clsx(inputs));
}
