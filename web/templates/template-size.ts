// Sizes of cheque templates as the lists show them: labels, the one common scale of the
// chooser's cards, and the chooser's orders.
import { useEffect, useState } from "react";
import type { ChequeTemplate } from "../app/common/records.ts";
import { defaultImageHeight, defaultImageWidth } from "../printing/drawable-template.ts";

type Sized = Pick<ChequeTemplate, "imageWidth" | "imageHeight" | "chequeWidthMm" | "chequeHeightMm">;

export interface PictureSize {
  width: number;
  height: number;
}

// Stored numbers may be missing or of another type; such a size counts as 0.
const measure = (value: unknown): number => (typeof value === "number" && Number.isFinite(value) ? value : 0);

const hasStoredSize = (template: Sized) =>
  (measure(template.chequeWidthMm) > 0 || measure(template.imageWidth) > 0) &&
  (measure(template.chequeHeightMm) > 0 || measure(template.imageHeight) > 0);

// The printed size when the template has one, else the image's pixels, per side. A
// record without either (catalog records may lack them) takes its image's natural size
// once known, else 560 × 238, so its card never collapses to nothing.
export function templateSize(template: Sized, natural?: PictureSize): PictureSize {
  if (!hasStoredSize(template)) {
    return natural && natural.width > 0 && natural.height > 0
      ? { width: natural.width, height: natural.height }
      : { width: defaultImageWidth, height: defaultImageHeight };
  }
  const chequeWidth = measure(template.chequeWidthMm);
  const chequeHeight = measure(template.chequeHeightMm);
  return {
    width: chequeWidth > 0 ? chequeWidth : measure(template.imageWidth),
    height: chequeHeight > 0 ? chequeHeight : measure(template.imageHeight),
  };
}

// Natural sizes of the pictures of templates stored without any size, by image address,
// filled in as the pictures load.
export function useNaturalSizes(templates: readonly (Sized & Pick<ChequeTemplate, "imageUrl">)[]): ReadonlyMap<string, PictureSize> {
  const [sizes, setSizes] = useState<ReadonlyMap<string, PictureSize>>(new Map());
  const wanted = [...new Set(templates.filter((each) => !hasStoredSize(each) && each.imageUrl).map((each) => each.imageUrl))];
  const wantedKey = wanted.join("\n");
  useEffect(() => {
    let current = true;
    for (const url of wantedKey ? wantedKey.split("\n") : []) {
      const image = new Image();
      image.onload = () => {
        if (!current || !image.naturalWidth || !image.naturalHeight) return;
        setSizes((known) => new Map(known).set(url, { width: image.naturalWidth, height: image.naturalHeight }));
      };
      image.src = url;
    }
    return () => {
      current = false;
    };
  }, [wantedKey]);
  return sizes;
}

const millimetres = (width: string, height: string) => `${width} × ${height} mm`;

// One decimal at most: 150 × 70 mm, 148.2 × 63 mm.
export function templateSizeLabel(template: Sized): string {
  const short = (value: unknown) => String(Math.round(measure(value) * 10) / 10 + 0);
  return millimetres(short(template.chequeWidthMm), short(template.chequeHeightMm));
}

// Always one decimal: 150.0 × 70.0 mm.
export function templateSizeText(template: Sized): string {
  const fixed = (value: unknown) => measure(value).toFixed(1);
  return millimetres(fixed(template.chequeWidthMm), fixed(template.chequeHeightMm));
}

export interface TemplateCardLayout {
  aspectRatio: number;
  widthPx: number;
}

const largestCardWidth = 360;
const largestCardHeight = 220;

// Every card at the scale that fits the list's widest and tallest template into
// 360 × 220 pixels.
export function templateCardLayout<T extends Sized & Pick<ChequeTemplate, "imageUrl">>(
  template: T,
  shown: readonly T[],
  naturals: ReadonlyMap<string, PictureSize> = new Map(),
): TemplateCardLayout {
  const sizeOf = (each: T) => templateSize(each, naturals.get(each.imageUrl));
  const size = sizeOf(template);
  const sizes = shown.map(sizeOf);
  const widest = Math.max(1, ...sizes.map((each) => each.width));
  const tallest = Math.max(1, ...sizes.map((each) => each.height));
  const scale = Math.min(largestCardWidth / widest, largestCardHeight / tallest);
  return { aspectRatio: size.width / Math.max(size.height, 1), widthPx: Math.round(size.width * scale) };
}

export const templateSortModes = ["default", "small-to-large", "large-to-small"] as const;
export type TemplateSortMode = (typeof templateSortModes)[number];

const orderOf = (template: Pick<ChequeTemplate, "sortOrder">): number | null =>
  typeof template.sortOrder === "number" && Number.isFinite(template.sortOrder) ? template.sortOrder : null;

// By catalog order; templates without one (the office's own) follow in the order of the
// answer, since "equal to everything" would be no order at all.
function byCatalogOrder(a: Pick<ChequeTemplate, "sortOrder">, b: Pick<ChequeTemplate, "sortOrder">): number {
  const [first, second] = [orderOf(a), orderOf(b)];
  if (first === null || second === null) return Number(first === null) - Number(second === null);
  return first - second;
}

function bySize(a: Sized, b: Sized): number {
  const [first, second] = [templateSize(a), templateSize(b)];
  return (
    first.width * first.height - second.width * second.height ||
    first.width - second.width ||
    first.height - second.height
  );
}

// A sorted copy; ties keep the order of the answer.
export function sortTemplates<T extends Sized & Pick<ChequeTemplate, "sortOrder">>(
  templates: readonly T[],
  mode: TemplateSortMode,
): T[] {
  const copy = [...templates];
  if (mode === "default") return copy.sort(byCatalogOrder);
  const direction = mode === "small-to-large" ? 1 : -1;
  return copy.sort((a, b) => direction * bySize(a, b));
}
