// The size of a field-placement stage inside a measured box, proportioned by the
// template image (or the loaded image, or 560 × 238 when neither has a usable size).
// Give `boxRef` to the box that holds the stage.
import { placementStageWidth, stageFor, usableImageSize } from "./placement-geometry.ts";
import { useContainerWidth } from "../../app/widgets/use-container-width.ts";

export function usePlacementStage(stored: { width: unknown; height: unknown }, image: HTMLImageElement | null) {
  const [containerWidth, boxRef] = useContainerWidth();
  const imageSize = usableImageSize(stored, image ? { width: image.naturalWidth, height: image.naturalHeight } : null);
  return { boxRef, imageSize, ...stageFor(placementStageWidth(containerWidth), imageSize) };
}
