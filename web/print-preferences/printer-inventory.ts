// The printers the operating system knows, as the desktop shell reports them.
import { productName } from "../app/frame/app-info.ts";
import { invoke, isDesktopShell } from "../app/services/bridge.ts";

export interface PrinterInfo {
  name: string;
  isDefault: boolean;
  status: string | null;
  paperSize: string | null;
}

export interface PrinterInventory {
  platform: string;
  printers: PrinterInfo[];
  notes: string[];
}

export const browserPreviewNote = `Printer details are available only when this screen runs inside the ${productName} desktop application.`;

export async function loadPrinterInventory(): Promise<PrinterInventory> {
  if (!isDesktopShell()) return { platform: "Browser preview", printers: [], notes: [browserPreviewNote] };
  try {
    return await invoke<PrinterInventory>("list_printers");
  } catch (failure) {
    if (failure instanceof Error) throw failure;
    throw new Error(typeof failure === "string" ? failure : "Unknown printer error.", { cause: failure });
  }
}
