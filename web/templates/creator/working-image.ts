// The image the layout step works on: the photo as loaded, or a turned copy on a canvas.
export type WorkingImage = HTMLImageElement | HTMLCanvasElement;

export const naturalSize = (image: WorkingImage) =>
  image instanceof HTMLImageElement ? { width: image.naturalWidth, height: image.naturalHeight } : { width: image.width, height: image.height };

/** The image itself when it is narrow enough, else a copy scaled down to `widest` pixels. */
export function scaledCopy(image: WorkingImage, widest: number): WorkingImage {
  const { width, height } = naturalSize(image);
  if (width <= widest) return image;
  const canvas = document.createElement("canvas");
  canvas.width = widest;
  canvas.height = Math.max(1, Math.round((height * widest) / width));
  const context = canvas.getContext("2d");
  if (!context) return image;
  context.drawImage(image, 0, 0, canvas.width, canvas.height);
  return canvas;
}

