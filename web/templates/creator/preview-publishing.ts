// Turns the quad into the straightened image: the warp runs at most once per animation
// frame, from a copy of the photo no wider than twice the output, and a result is handed
// on only when what it was made from changed and no newer render overtook it.
import { useEffect, useMemo, useRef } from "react";
import { useKeyedValue } from "../../app/common/use-keyed-value.ts";
import { pxToMmAtDpi, fallbackDpi } from "./print-geometry.ts";
import type { ManualEditor } from "./manual-editor.tsx";
import { naturalSize, scaledCopy } from "./working-image.ts";
import type { ProcessedImage } from "./processed-image.ts";
import { outputSize, outputWidth, quadCorners, quadSize, warpQuad, type Quad } from "./straightening.ts";

export const previewFileName = "processed-cheque-preview.png";

const scaleQuad = (quad: Quad, sx: number, sy: number): Quad =>
  Object.fromEntries(quadCorners.map((corner) => [corner, { x: quad[corner].x * sx, y: quad[corner].y * sy }])) as unknown as Quad;

export const quadKey = (quad: Quad | null) => (quad ? quadCorners.map((corner) => `${quad[corner].x.toFixed(2)}:${quad[corner].y.toFixed(2)}`).join(":") : "no-quad");

const usable = (value: number | null | undefined) => (typeof value === "number" && Number.isFinite(value) && value > 0 ? value : null);

/** The printed size the quad shows, at the source image's resolution (after any turns). */
export function proposedChequeSize(editor: Pick<ManualEditor, "quadInImage" | "sourceImageElement" | "sourceImageMetadata" | "turns">) {
  const { quadInImage, sourceImageElement, sourceImageMetadata: metadata, turns } = editor;
  if (!quadInImage || !sourceImageElement) return undefined;
  const source = naturalSize(sourceImageElement);
  const sx = (usable(metadata?.width) ?? source.width) / source.width;
  const sy = (usable(metadata?.height) ?? source.height) / source.height;
  const turned = turns % 2 === 1;
  const size = quadSize(quadInImage);
  const dpiX = usable(metadata?.dpiX) ?? fallbackDpi;
  const dpiY = usable(metadata?.dpiY) ?? fallbackDpi;
  return {
    chequeWidthMm: pxToMmAtDpi(size.width * (turned ? sy : sx), turned ? dpiY : dpiX),
    chequeHeightMm: pxToMmAtDpi(size.height * (turned ? sx : sy), turned ? dpiX : dpiY),
  };
}

export function usePreviewPublishing(
  editor: ManualEditor,
  canvas: HTMLCanvasElement | null,
  onPreviewChange: (image: ProcessedImage) => void,
) {
  const { imageElement, sourceImageElement, quadInImage, sourceImageMetadata, isReadingSourceImageMetadata, turns } = editor;
  const copy = useMemo(() => (imageElement ? scaledCopy(imageElement, 2 * outputWidth) : null), [imageElement]);
  const renderSerial = useRef(0);
  const lastKey = useRef<string | null>(null);
  const published = useRef<string | null>(null);
  const latest = useRef({ editor, onPreviewChange });
  latest.current = { editor, onPreviewChange };
  const quadText = quadKey(quadInImage);
  const metadataText = sourceImageMetadata
    ? [sourceImageMetadata.width, sourceImageMetadata.height, sourceImageMetadata.dpiX, sourceImageMetadata.dpiY].map((value) => String(value ?? null)).join(":")
    : "no-metadata";
  // The quad and metadata keep their identity while their texts stay the same.
  const inputs = useKeyedValue({ quad: quadInImage, metadata: sourceImageMetadata, quadText, metadataText }, `${quadText}|${metadataText}`);

  useEffect(() => {
    const { quad: quadInImage, metadata, quadText, metadataText } = inputs;
    if (!imageElement || !copy || !quadInImage || !canvas || !sourceImageElement) return;
    const frame = requestAnimationFrame(() => {
      const serial = ++renderSerial.current;
      const context = canvas.getContext("2d");
      if (!context) return;
      const size = outputSize(quadInImage);
      canvas.width = size.width;
      canvas.height = size.height;
      const working = naturalSize(imageElement);
      const copySize = naturalSize(copy);
      warpQuad(context, copy, scaleQuad(quadInImage, copySize.width / working.width, copySize.height / working.height));
      if (isReadingSourceImageMetadata) return;
      const key = [`${latest.current.editor.sourceAddress}#${turns}`, latest.current.editor.sourceAddress, size.width, size.height, quadText, metadataText].join("|");
      if (key === lastKey.current) return;
      canvas.toBlob((blob) => {
        if (!blob || serial !== renderSerial.current) return;
        lastKey.current = key;
        const { editor: current, onPreviewChange: publish } = latest.current;
        const file = new File([blob], previewFileName, { type: "image/png" });
        const url = URL.createObjectURL(file);
        if (published.current) URL.revokeObjectURL(published.current);
        published.current = url;
        const source = naturalSize(sourceImageElement);
        publish({
          url,
          file,
          width: size.width,
          height: size.height,
          originalUrl: current.sourceAddress,
          originalFile: current.selectedFile,
          originalWidth: usable(metadata?.width) ?? source.width,
          originalHeight: usable(metadata?.height) ?? source.height,
          originalDpiX: metadata?.dpiX ?? null,
          originalDpiY: metadata?.dpiY ?? null,
          proposedSize: proposedChequeSize(current),
          layoutChanged: current.isSizeModified || current.selectedFile !== null,
        });
      }, "image/png");
    });
    return () => cancelAnimationFrame(frame);
  }, [imageElement, copy, canvas, sourceImageElement, inputs, isReadingSourceImageMetadata, turns]);

  useEffect(
    () => () => {
      if (published.current) URL.revokeObjectURL(published.current);
    },
    [],
  );
}
