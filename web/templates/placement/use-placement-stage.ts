// The size of a field-placement stage inside a measured box, proportioned by the
// template image (or the loaded image, or 560 × 238 when neither has a usable size).
import type { RefObject } from "react";
import { placementStageWidth, stageFor, usableImageSize } from "./placement-geometry.ts";
import { useContainerWidth } from "./use-container-width.ts";

export function usePlacementStage(
  boxRef: RefObject<HTMLElement | null>,
  stored: { width: unknown; height: unknown },
  image: HTMLImageElement | null,
) {
  const containerWidth = useContainerWidth(boxRef);
  const imageSize = usableImageSize(stored, image ? { width: image.naturalWidth, height: image.naturalHeight } : null);
  return { imageSize, ...stageFor(placementStageWidth(containerWidth), imageSize) };
}
