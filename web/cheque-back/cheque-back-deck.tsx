// The cheque back's print deck: the back's picture once per cheque, on pages of the
// cheque's paper, placed, turned and mirrored by this computer's print preferences like
// the cheque faces.
import { useState } from "react";
import { createPortal } from "react-dom";
import { printLayout, type GeometryTemplate } from "../printing/cheque-geometry.ts";
import { chequeStageStyle, DeckPageRule, deckPageSize, printSheetStyle } from "../printing/print-deck.tsx";
import { loadPrintPreferences } from "../print-preferences/print-preferences.ts";
import "../printing/print-rules.css";

export interface BacksidePrintDeckProps {
  template: GeometryTemplate;
  printCount: number;
  imageUrl: string | null;
  isActive: boolean;
}

export function BacksidePrintDeck({ template, printCount, imageUrl, isActive }: BacksidePrintDeckProps) {
  const [printPreferences] = useState(loadPrintPreferences);
  if (typeof document === "undefined" || !imageUrl || printCount < 1) return null;
  const layout = printLayout(template, printPreferences);
  const ready = String(isActive);
  const flipped = layout.flipHorizontal || layout.flipVertical;
  const pictureTransform =
    layout.rotationDeg === 90 ? `translateX(${layout.contentHeightMm}mm) rotate(90deg)` : undefined;
  return createPortal(
    <div
      className="print-area print-deck pointer-events-none"
      aria-hidden="true"
      data-print-active={String(isActive)}
      data-print-deck-root="true"
      data-print-deck-settled={ready}
      data-print-deck-ready={ready}
      data-page-size={deckPageSize(layout.pageWidthMm, layout.pageHeightMm)}
    >
      {/* Only while printing, so no other print of the page takes this paper size. */}
      {isActive && <DeckPageRule pageWidthMm={layout.pageWidthMm} pageHeightMm={layout.pageHeightMm} />}
      {Array.from({ length: printCount }, (_, index) => (
        <div
          key={index}
          className="print-page"
          style={printSheetStyle(layout)}
        >
          <div className="print-cheque-stage" style={chequeStageStyle(layout)}>
            <div
              style={{
                position: "absolute",
                inset: 0,
                transformOrigin: "center",
                transform: flipped
                  ? `scale(${layout.flipHorizontal ? -1 : 1}, ${layout.flipVertical ? -1 : 1})`
                  : undefined,
              }}
            >
              <img
                src={imageUrl}
                alt=""
                style={{
                  position: "absolute",
                  left: 0,
                  top: 0,
                  display: "block",
                  width: `${layout.contentWidthMm}mm`,
                  height: `${layout.contentHeightMm}mm`,
                  transformOrigin: "top left",
                  transform: pictureTransform,
                }}
              />
            </div>
          </div>
        </div>
      ))}
    </div>,
    document.body,
  );
}
