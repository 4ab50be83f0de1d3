// The cheque print deck: one print page per target cheque, placed straight under the
// document body where the print rules show it alone, with the page size for the printer.
import { memo, useEffect, useMemo, useState, type CSSProperties } from "react";
import { createPortal } from "react-dom";
import { cn } from "../app/ui/cn.ts";
import type { ChequeTemplate } from "../app/common/records.ts";
import { ChequeFace } from "./cheque-face.tsx";
import type { ChequeTexts, DrawingTemplate, FieldVisibility } from "./cheque-fields.ts";
import { millimetresPerInch, printLayout } from "./cheque-geometry.ts";
import { deckSettleTimeoutMs } from "./print-sequence.ts";
import { pagesAtOnce, paintPrintPage, releasePrintPage, startPrintPainters } from "./raster-pool.ts";
import type { PageImage, PixelRect } from "./page-png.ts";
import { cssPixelsPerInch } from "../app/cheque-maths/line-fit.ts";
import { useKeyedValue } from "../app/common/use-keyed-value.ts";
import { isDesktopShell } from "../app/services/bridge.ts";
import { loadPrintPreferences, type PrintPreferences } from "../print-preferences/print-preferences.ts";
import "./print-rules.css";

/** Nothing to print, every cheque, or the one cheque with this id. */
export type PrintTarget = null | "all" | string;

export type DeckTemplate = DrawingTemplate & Pick<ChequeTemplate, "id">;

export type VisibilityByCheque = Readonly<Record<string, FieldVisibility>>;

export function targetCheques<T extends ChequeTexts>(cheques: readonly T[], printTarget: PrintTarget): T[] {
  if (printTarget === null) return [];
  if (printTarget === "all") return [...cheques];
  return cheques.filter((cheque) => cheque.id === printTarget);
}

/** Two renders belong to one request exactly when their keys are equal. */
export function chequeRequestKey(
  templateId: string,
  printPreferences: PrintPreferences | null,
  cheques: readonly ChequeTexts[],
  printableFieldVisibility: VisibilityByCheque | null | undefined,
): string {
  return JSON.stringify({
    templateId,
    printPreferences,
    cheques: cheques.map((cheque) => ({
      id: cheque.id,
      payee: cheque.payee,
      date: cheque.date,
      amount: cheque.amount,
      amountWordsLine1: cheque.amountWordsLine1,
      amountWordsLine2: cheque.amountWordsLine2,
      crossing: cheque.crossing,
      memo: cheque.memo,
      printableFieldVisibility: printableFieldVisibility?.[cheque.id] ?? {},
    })),
  });
}

/** A deck's paper as its `data-page-size`, which the desktop shell prints on while the deck is active. */
export function deckPageSize(pageWidthMm: number, pageHeightMm: number): string {
  return `${pageWidthMm}mm ${pageHeightMm}mm`;
}

/**
 * The page rule of a deck, in a browser only: the desktop shell takes the paper from the
 * deck's `data-page-size`, because adding or removing an @page rule makes WebKit restyle the
 * whole page, which beside a long cheque job held the window at each end of a print.
 */
export function DeckPageRule({ pageWidthMm, pageHeightMm }: { pageWidthMm: number; pageHeightMm: number }) {
  if (isDesktopShell()) return null;
  return <style media="print">{`@page { size: ${deckPageSize(pageWidthMm, pageHeightMm)}; margin: 0; }`}</style>;
}

// One pixel short of the sheet: a page exactly as tall as the paper spills a blank sheet.
const pageHeight = (pageHeightMm: number) => `calc(${pageHeightMm}mm - 1px)`;

type SheetLayout = ReturnType<typeof printLayout>;

/** A printed sheet: white, exactly the page's width and one pixel short of its height. */
export function printSheetStyle(layout: SheetLayout): CSSProperties {
  return {
    position: "relative",
    overflow: "hidden",
    background: "#ffffff",
    width: `${layout.pageWidthMm}mm`,
    minWidth: `${layout.pageWidthMm}mm`,
    height: pageHeight(layout.pageHeightMm),
    minHeight: pageHeight(layout.pageHeightMm),
  };
}

/** Where the cheque sits on its sheet, clipped to the cheque's size. */
export function chequeStageStyle(layout: SheetLayout): CSSProperties {
  return {
    position: "absolute",
    left: `${layout.offsetLeftMm}mm`,
    top: `${layout.offsetTopMm}mm`,
    width: `${layout.chequeWidthMm}mm`,
    height: `${layout.chequeHeightMm}mm`,
    overflow: "hidden",
    background: "#ffffff",
  };
}

export interface PrintPageProps {
  template: DrawingTemplate;
  cheque: ChequeTexts;
  renderedPageImage: PageImage | null;
  alwaysRender?: boolean;
  printPreferences?: PrintPreferences | null;
  printableFieldVisibility?: FieldVisibility | null;
}

// A piece stands where its pixels are on the page's canvas, at the scale of the whole.
const percentOf = (part: number, whole: number) => `${(100 * part) / whole}%`;
const pieceStyle = ({ left, top, right, bottom }: PixelRect, page: PageImage): CSSProperties => ({
  position: "absolute",
  left: percentOf(left, page.width),
  top: percentOf(top, page.height),
  width: percentOf(right - left, page.width),
  height: percentOf(bottom - top, page.height),
  display: "block",
});

export function PrintPage({
  template,
  cheque,
  renderedPageImage,
  alwaysRender = false,
  printPreferences = null,
  printableFieldVisibility,
}: PrintPageProps) {
  const layout = printLayout(template, printPreferences);
  const placedWidth = `${layout.chequeWidthMm}mm`;
  const placedHeight = `${layout.chequeHeightMm}mm`;
  const toTemplatePx = (mm: number, px: number) => (mm * cssPixelsPerInch) / millimetresPerInch / px;
  const faceTransform = [
    layout.rotationDeg === 90 ? `translateX(${layout.contentHeightMm}mm) rotate(90deg)` : "",
    `scale(${toTemplatePx(layout.contentWidthMm, template.imageWidth)}, ${toTemplatePx(layout.contentHeightMm, template.imageHeight)})`,
  ].join(" ");
  const flipped = layout.flipHorizontal || layout.flipVertical;
  return (
    <div
      className={cn("print-page", !alwaysRender && "print-page-print-only")}
      style={printSheetStyle(layout)}
    >
      <div className="print-cheque-stage" style={chequeStageStyle(layout)}>
        {renderedPageImage ? (
          <div style={{ position: "absolute", left: 0, top: 0, width: placedWidth, height: placedHeight }}>
            {renderedPageImage.pieces.map(({ rect, url }) => (
              <img key={url} src={url} alt="" style={pieceStyle(rect, renderedPageImage)} />
            ))}
          </div>
        ) : (
          <div
            data-print-fallback=""
            style={{
              position: "absolute",
              left: 0,
              top: 0,
              width: placedWidth,
              height: placedHeight,
              overflow: "hidden",
              background: "#ffffff",
              transformOrigin: "center",
              transform: flipped
                ? `scale(${layout.flipHorizontal ? -1 : 1}, ${layout.flipVertical ? -1 : 1})`
                : undefined,
            }}
          >
            <div style={{ position: "absolute", left: 0, top: 0, transformOrigin: "top left", transform: faceTransform }}>
              <ChequeFace
                template={template}
                cheque={cheque}
                showChequeImage={false}
                printableFieldVisibility={printableFieldVisibility}
              />
            </div>
          </div>
        )}
      </div>
    </div>
  );
}

// One channel for every yield: making a channel each time cost a tenth of a millisecond.
let yieldChannel: MessageChannel | null = null;
const yielded: (() => void)[] = [];

/** Lets the window draw and take input between pages, so a long deck never freezes it. */
export function yieldToMainThread(): Promise<void> {
  if (!yieldChannel) {
    yieldChannel = new MessageChannel();
    yieldChannel.port1.onmessage = () => yielded.shift()?.();
  }
  const channel = yieldChannel;
  return new Promise((resolve) => {
    yielded.push(resolve);
    channel.port2.postMessage(null);
  });
}

/**
 * Renders every page, a few at a time and giving the main thread back after each, and hands
 * each to `onPage` as it comes; a page that fails is null. Stops starting pages once the
 * request is superseded.
 */
export async function renderPages<T, Image>(
  targets: readonly T[],
  render: (target: T) => Promise<Image>,
  isSuperseded: () => boolean,
  onPage: (index: number, image: Image | null) => void,
): Promise<void> {
  let next = 0;
  const lane = async () => {
    while (next < targets.length && !isSuperseded()) {
      const index = next;
      next += 1;
      let image: Image | null;
      try {
        image = await render(targets[index]);
      } catch {
        image = null;
      }
      onPage(index, image);
      await yieldToMainThread();
    }
  };
  await Promise.all(Array.from({ length: Math.min(pagesAtOnce(), targets.length) }, lane));
}

const fallbackAfterMs = deckSettleTimeoutMs - 1_000;

// Finished pages join the deck in batches this far apart: all of a long deck's pages at
// once held WebKitGTK's window for over 100 ms, and one commit per page costs more in all.
const pageBatchMs = 30;

interface DeckRender {
  renderKey: string;
  /** undefined: still painting; null: failed, drawn by its fallback. */
  images: (PageImage | null | undefined)[];
  settled: boolean;
}

// Pages already in the deck stay untouched while later batches join it.
const DeckPage = memo(PrintPage);

export interface PrintDeckProps {
  template: DeckTemplate;
  cheques: readonly ChequeTexts[];
  printTarget: PrintTarget;
  printableFieldVisibility?: VisibilityByCheque | null;
}

/**
 * Keep it mounted on the printing screen: it reads the print preferences once, when the
 * screen first shows it, and renders nothing until a target is set.
 */
export function PrintDeck({ template, cheques, printTarget, printableFieldVisibility }: PrintDeckProps) {
  const [printPreferences] = useState(loadPrintPreferences);
  const targets = useMemo(() => targetCheques(cheques, printTarget), [cheques, printTarget]);
  // A changed override can alter a drawing without changing the request key.
  const renderKey = useMemo(
    () => `${chequeRequestKey(template.id, printPreferences, targets, printableFieldVisibility)}\n${JSON.stringify(template)}`,
    [template, printPreferences, targets, printableFieldVisibility],
  );
  const [rendered, setRendered] = useState<DeckRender | null>(null);
  // Drawing every page's fallback up front would hold the window for a long deck; it is
  // drawn for the pages still painting shortly before the print sequence stops waiting.
  const [fallbackDueFor, setFallbackDueFor] = useState<string | null>(null);

  const { imageWidth, imageHeight } = template;
  useEffect(() => startPrintPainters({ imageWidth, imageHeight }, printPreferences), [imageWidth, imageHeight, printPreferences]);

  // The render key holds every input that changes a page.
  const request = useKeyedValue({ template, targets, printPreferences, printableFieldVisibility, renderKey }, renderKey);
  useEffect(() => {
    if (request.targets.length === 0) return;
    const timer = setTimeout(() => setFallbackDueFor(request.renderKey), fallbackAfterMs);
    return () => clearTimeout(timer);
  }, [request]);
  useEffect(() => {
    const { template, targets, printPreferences, printableFieldVisibility, renderKey } = request;
    if (targets.length === 0) {
      setRendered(null);
      return;
    }
    let superseded = false;
    const made: PageImage[] = [];
    const images: DeckRender["images"] = targets.map(() => undefined);
    let batch: ReturnType<typeof setTimeout> | null = null;
    const showFinished = (settled: boolean) => {
      if (batch !== null) clearTimeout(batch);
      batch = null;
      if (!superseded) setRendered({ renderKey, images: [...images], settled });
    };
    renderPages(
      targets,
      async (cheque) => {
        const image = await paintPrintPage({
          template,
          cheque,
          printableFieldVisibility: printableFieldVisibility?.[cheque.id],
          printPreferences,
        });
        made.push(image);
        // A page finished for a superseded request is never shown.
        if (superseded) releasePrintPage(image);
        return image;
      },
      () => superseded,
      (index, image) => {
        images[index] = image;
        batch ??= setTimeout(() => showFinished(false), pageBatchMs);
      },
    ).then(
      () => showFinished(true),
      () => {
        images.fill(null);
        showFinished(true);
      },
    );
    return () => {
      superseded = true;
      if (batch !== null) clearTimeout(batch);
      made.forEach(releasePrintPage);
    };
  }, [request]);

  if (targets.length === 0 || typeof document === "undefined") return null;
  const current = rendered?.renderKey === renderKey ? rendered : null;
  const settled = current?.settled === true;
  const ready = settled && current.images.every((image) => image !== null);
  // A page joins the deck once painted, or drawn by its fallback once it failed or is late.
  const fallbackDue = fallbackDueFor === renderKey;
  const layout = printLayout(template, printPreferences);
  const done = current ? current.images.filter((image) => image !== undefined).length : 0;
  return createPortal(
    <>
      {/* A long deck takes seconds to paint: it says how far it has come. Not printed. */}
      {targets.length > 1 && !settled ? (
        <div
          role="status"
          data-slot="print-progress"
          className="shadow-surface-md fixed bottom-6 left-1/2 z-[45] -translate-x-1/2 rounded-full bg-popover px-4 py-2 text-sm text-popover-foreground tabular-nums"
        >
          Preparing {done} of {targets.length}…
        </div>
      ) : null}
      <div
        className="print-area print-deck pointer-events-none"
        aria-hidden="true"
        data-print-active="true"
        data-print-deck-root="true"
        data-print-deck-settled={String(settled)}
        data-print-deck-ready={String(ready)}
        data-page-size={deckPageSize(layout.pageWidthMm, layout.pageHeightMm)}
      >
        <DeckPageRule pageWidthMm={layout.pageWidthMm} pageHeightMm={layout.pageHeightMm} />
        {targets.map((cheque, index) => {
          const image = current?.images[index];
          if (image === undefined && !fallbackDue) return null;
          return (
            <DeckPage
              key={`${index}-${cheque.id}`}
              template={template}
              cheque={cheque}
              renderedPageImage={image ?? null}
              alwaysRender
              printPreferences={printPreferences}
              printableFieldVisibility={printableFieldVisibility?.[cheque.id]}
            />
          );
        })}
      </div>
    </>,
    document.body,
  );
}
