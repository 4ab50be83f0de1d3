// The cheque back's print deck: the back's picture once per cheque, on pages of the
// cheque's paper, placed, turned and mirrored by this computer's print preferences like
// the cheque faces.
import { useState } from "react";
import { createPortal } from "react-dom";
import { printLayout, type GeometryTemplate } from "../printing/cheque-geometry.ts";
import { pageSizeRule } from "../printing/print-deck.tsx";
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
  // One pixel short of the sheet: a page exactly as tall as the paper spills a blank sheet.
  const pageHeight = `calc(${layout.pageHeightMm}mm - 1px)`;
  return createPortal(
    <div
      className="print-area print-deck pointer-events-none"
      aria-hidden="true"
      data-print-active={String(isActive)}
      data-print-deck-root="true"
      data-print-deck-settled={ready}
      data-print-deck-ready={ready}
    >
      {/* Only while printing, so no other print of the page takes this paper size. */}
      {isActive && <style media="print">{pageSizeRule(layout.pageWidthMm, layout.pageHeightMm)}</style>}
      {Array.from({ length: printCount }, (_, index) => (
        <div
          key={index}
          className="print-page"
          style={{
            position: "relative",
            overflow: "hidden",
            background: "#ffffff",
            width: `${layout.pageWidthMm}mm`,
            minWidth: `${layout.pageWidthMm}mm`,
            height: pageHeight,
            minHeight: pageHeight,
          }}
        >
          <div
            className="print-cheque-stage"
            style={{
              position: "absolute",
              left: `${layout.offsetLeftMm}mm`,
              top: `${layout.offsetTopMm}mm`,
              width: `${layout.chequeWidthMm}mm`,
              height: `${layout.chequeHeightMm}mm`,
              overflow: "hidden",
              background: "#ffffff",
            }}
          >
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
