// How this computer's printer takes the cheque leaf: turned or not, where on the page,
// and mirrored or not. Kept in local storage and read afresh by every print deck.
export const printPreferencesKey = "marrowbeckfern.printPreferences";

export const orientationOptions = [
  { value: "portrait", label: "Portrait" },
  { value: "landscape", label: "Landscape" },
] as const;

export const alignmentOptions = [
  { value: "top-left", label: "Top left" },
  { value: "top-center", label: "Top center" },
  { value: "top-right", label: "Top right" },
  { value: "bottom-left", label: "Bottom left" },
  { value: "bottom-center", label: "Bottom center" },
  { value: "bottom-right", label: "Bottom right" },
] as const;

export type PrintOrientation = (typeof orientationOptions)[number]["value"];
export type PrintAlignment = (typeof alignmentOptions)[number]["value"];

export interface PrintPreferences {
  orientation: PrintOrientation;
  alignment: PrintAlignment;
  flipHorizontal: boolean;
  flipVertical: boolean;
}

export const defaultPrintPreferences: PrintPreferences = {
  orientation: "portrait",
  alignment: "top-left",
  flipHorizontal: false,
  flipVertical: false,
};

const isOrientation = (value: unknown): value is PrintOrientation =>
  orientationOptions.some((option) => option.value === value);
const isAlignment = (value: unknown): value is PrintAlignment =>
  alignmentOptions.some((option) => option.value === value);

// A damaged record is removed, so it behaves as absent from then on.
export function loadPrintPreferences(): PrintPreferences | null {
  if (typeof window === "undefined") return null;
  const text = window.localStorage.getItem(printPreferencesKey);
  if (text === null) return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    parsed = null;
  }
  const record = typeof parsed === "object" && parsed !== null ? (parsed as Record<string, unknown>) : {};
  if (!isOrientation(record.orientation) || !isAlignment(record.alignment)) {
    window.localStorage.removeItem(printPreferencesKey);
    return null;
  }
  return {
    orientation: record.orientation,
    alignment: record.alignment,
    flipHorizontal: record.flipHorizontal === true,
    flipVertical: record.flipVertical === true,
  };
}

export function getPrintPreferences(): PrintPreferences {
  return loadPrintPreferences() ?? { ...defaultPrintPreferences };
}

export function savePrintPreferences(preferences: PrintPreferences): PrintPreferences {
  if (typeof window !== "undefined") window.localStorage.setItem(printPreferencesKey, JSON.stringify(preferences));
  return preferences;
}
