// The state of the layout step: the chosen or stored cheque image, its turns, the view
// size and the four corners of the cheque on it, with the operations the step's panels
// call. The corners are kept in working-image pixels, so changing the view size never
// moves them on the image.
import { createContext, useCallback, useContext, useEffect, useRef, useState, type ReactNode } from "react";
import { formatMegabytes, uploadImageMetadata } from "../../host/upload-api.ts";
import type { Point } from "../placement/placement-geometry.ts";
import { useContainerWidth } from "../../app/widgets/use-container-width.ts";
import type { ImageMetadata } from "./processed-image.ts";
import { naturalSize, type WorkingImage } from "./working-image.ts";
import { proxiedImageUrl } from "./proxied-image-url.ts";
import {
  boundsCorners,
  clampToBounds,
  fitImageBounds,
  largestViewExtra,
  quadInImagePixels,
  quadOnStage,
  smallestStageWidth,
  stageHeightFor,
  stageWidthFor,
  viewStep,
  type Bounds,
  type Quad,
  type QuadCorner,
} from "./straightening.ts";

export const acceptedImageTypes = "image/png,image/jpeg,image/webp";
export const largestImageBytes = 4 * 1024 * 1024;


interface LoadedImage {
  address: string;
  source: HTMLImageElement;
  working: WorkingImage;
  // Quarter turns to the right, 0..3.
  turns: number;
}

/** A new canvas holding the image turned by a multiple of 90 degrees (positive: clockwise). */
export function rotateImage(image: WorkingImage, degrees: number): WorkingImage {
  const { width, height } = naturalSize(image);
  const quarter = Math.abs(degrees) % 180 === 90;
  const canvas = document.createElement("canvas");
  canvas.width = quarter ? height : width;
  canvas.height = quarter ? width : height;
  const context = canvas.getContext("2d");
  if (!context) return image;
  context.translate(canvas.width / 2, canvas.height / 2);
  context.rotate((degrees * Math.PI) / 180);
  context.drawImage(image, -width / 2, -height / 2);
  return canvas;
}

function useManualEditorState(initialImageUrl: string | null, initialImageMetadata: ImageMetadata | null) {
  const [selected, setSelected] = useState<{ file: File; url: string } | null>(null);
  // The stored image address that failed to load; a new stored image gets its own chance.
  const [failedUrl, setFailedUrl] = useState<string | null>(null);
  const [metadata, setMetadata] = useState<ImageMetadata | null>(initialImageMetadata);
  const [isReadingSourceImageMetadata, setReading] = useState(false);
  const [loaded, setLoaded] = useState<LoadedImage | null>(null);
  const [quadInImage, setQuadInImage] = useState<Quad | null>(null);
  const [isSizeModified, setSizeModified] = useState(false);
  const [uploadError, setUploadError] = useState<string | null>(null);
  const [viewExtra, setViewExtra] = useState(0);
  const fileInputRef = useRef<HTMLInputElement>(null);
  const [measured, previewContainerRef] = useContainerWidth();
  const containerWidth = Math.max(smallestStageWidth, measured ?? smallestStageWidth);

  const address = selected?.url ?? (initialImageUrl && initialImageUrl !== failedUrl ? initialImageUrl : null);

  useEffect(() => {
    if (!address) return;
    let current = true;
    const image = new Image();
    image.crossOrigin = "anonymous";
    image.onload = () => {
      if (!current) return;
      setLoaded({ address, source: image, working: image, turns: 0 });
      setQuadInImage(null);
    };
    image.onerror = () => {
      if (!current) return;
      setLoaded(null);
      setQuadInImage(null);
      // A chosen file that is no image is dropped without a message.
      if (selected && selected.url === address) setSelected(null);
      else setFailedUrl(address);
    };
    image.src = proxiedImageUrl(address);
    return () => {
      current = false;
      image.onload = null;
      image.onerror = null;
    };
  }, [address, selected]);

  // Object URLs of chosen files are released when replaced and when the step goes.
  useEffect(() => (selected ? () => URL.revokeObjectURL(selected.url) : undefined), [selected]);

  const working = loaded && loaded.address === address ? loaded.working : null;
  const workingSize = working ? naturalSize(working) : null;
  const stageWidth = stageWidthFor(containerWidth, viewExtra);
  const stageHeight = stageHeightFor(stageWidth, workingSize);
  const imageBounds: Bounds | null = workingSize ? fitImageBounds(stageWidth, stageHeight, workingSize) : null;
  const quadImage = workingSize ? (quadInImage ?? boundsCorners({ x: 0, y: 0, ...workingSize })) : null;
  const quad = imageBounds && quadImage && workingSize ? quadOnStage(quadImage, imageBounds, workingSize) : null;

  const metadataRequest = useRef(0);
  const onFileChange = useCallback(
    (file: File | null) => {
      if (!file) {
        metadataRequest.current += 1;
        setSelected(null);
        setUploadError(null);
        setReading(false);
        setLoaded(null);
        setQuadInImage(null);
        setSizeModified(false);
        setMetadata(initialImageMetadata);
        return;
      }
      if (file.size > largestImageBytes) {
        setUploadError(`Image is too large for the template editor. Choose a file up to ${formatMegabytes(largestImageBytes)}.`);
        if (fileInputRef.current) fileInputRef.current.value = "";
        return;
      }
      setUploadError(null);
      setFailedUrl(null);
      setLoaded(null);
      setQuadInImage(null);
      setMetadata(null);
      setSizeModified(false);
      setReading(true);
      const request = ++metadataRequest.current;
      // An answer for a file that is no longer chosen is dropped.
      uploadImageMetadata(file, "cheque-template-image").then(
        (answer) => {
          if (request !== metadataRequest.current) return;
          setMetadata(answer.metadata ?? null);
          setReading(false);
        },
        () => {
          if (request !== metadataRequest.current) return;
          setReading(false);
        },
      );
      setSelected({ file, url: URL.createObjectURL(file) });
    },
    [initialImageMetadata],
  );

  const openFilePicker = useCallback(() => fileInputRef.current?.click(), []);

  const handleRotate = useCallback((degrees: number) => {
    setLoaded((current) => (current ? { ...current, working: rotateImage(current.working, degrees), turns: (((current.turns + degrees / 90) % 4) + 4) % 4 } : current));
    setQuadInImage(null);
    setSizeModified(true);
  }, []);

  const handleReset = useCallback(() => {
    setLoaded((current) => (current ? { ...current, working: current.source, turns: 0 } : current));
    setQuadInImage(null);
    setSizeModified(false);
  }, []);

  const updateCorner = useCallback(
    (corner: QuadCorner, point: Point) => {
      if (!imageBounds || !workingSize || !quadImage) return;
      const onImage = quadInImagePixels({ ...boundsCorners(imageBounds), [corner]: clampToBounds(point, imageBounds) } as Quad, imageBounds, workingSize);
      setQuadInImage({ ...quadImage, [corner]: onImage[corner] });
      setSizeModified(true);
    },
    [imageBounds, workingSize, quadImage],
  );

  return {
    fileInputRef,
    previewContainerRef,
    selectedFile: selected?.file ?? null,
    isReadingSourceImageMetadata,
    sourceImageMetadata: metadata,
    sourceImageElement: working ? loaded!.source : null,
    // The address the source image was loaded from, before any proxying.
    sourceAddress: working ? loaded!.address : null,
    imageElement: working,
    turns: loaded?.turns ?? 0,
    quad,
    quadInImage: quadImage,
    imageBounds,
    stageWidth,
    stageHeight,
    isSizeModified,
    uploadError,
    hasImage: working !== null,
    hasPendingImage: address !== null,
    canIncreaseView: viewExtra < largestViewExtra,
    canDecreaseView: stageWidth > smallestStageWidth,
    onFileChange,
    openFilePicker,
    handleRotate,
    handleReset,
    increaseView: () => setViewExtra((extra) => Math.min(extra + viewStep, largestViewExtra)),
    decreaseView: () => setViewExtra((extra) => Math.max(extra - viewStep, smallestStageWidth - containerWidth)),
    updateCorner,
  };
}

export type ManualEditor = ReturnType<typeof useManualEditorState>;

const ManualEditorContext = createContext<ManualEditor | null>(null);

export function ManualEditorProvider({
  initialImageUrl,
  initialImageMetadata,
  children,
}: {
  initialImageUrl: string | null;
  initialImageMetadata: ImageMetadata | null;
  children: ReactNode;
}) {
  const state = useManualEditorState(initialImageUrl, initialImageMetadata);
  return <ManualEditorContext.Provider value={state}>{children}</ManualEditorContext.Provider>;
}

export function useManualEditor(): ManualEditor {
  const editor = useContext(ManualEditorContext);
  if (!editor) throw new Error("useManualEditor must be used within ManualEditorProvider");
  return editor;
}
