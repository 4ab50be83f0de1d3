// The body of the creator's first step: choose a cheque image, turn it, drag the four
// corners onto the cheque's edges and hand the straightened image on.
import { useEffect, useRef, useState } from "react";
import { ImageUp, Maximize, Minimize, RotateCcw, RotateCw, ZoomIn, ZoomOut } from "lucide-react";
import { Badge } from "../../app/ui/badge.tsx";
import { Button } from "../../app/ui/button.tsx";
import { formatMegabytes } from "../../host/upload-api.ts";
import { ErrorBox } from "../../app/widgets/error-box.tsx";
import { acceptedImageTypes, largestImageBytes, ManualEditorProvider, useManualEditor } from "./manual-editor.tsx";
import { usePreviewPublishing } from "./preview-publishing.ts";
import type { ImageMetadata, ProcessedImage } from "./processed-image.ts";
import { StraighteningStage } from "./straightening-stage.tsx";

export interface LayoutStepProps {
  initialImageUrl: string | null;
  initialImageMetadata: ImageMetadata | null;
  onPreviewChange: (image: ProcessedImage) => void;
  onContinue: () => void;
}

export function LayoutStep({ initialImageUrl, initialImageMetadata, ...body }: LayoutStepProps) {
  return (
    <ManualEditorProvider initialImageUrl={initialImageUrl} initialImageMetadata={initialImageMetadata}>
      <LayoutStepBody {...body} />
    </ManualEditorProvider>
  );
}

function useFullscreen() {
  const panelRef = useRef<HTMLDivElement>(null);
  const [isFullscreen, setFullscreen] = useState(false);
  useEffect(() => {
    const follow = () => setFullscreen(document.fullscreenElement !== null && document.fullscreenElement === panelRef.current);
    document.addEventListener("fullscreenchange", follow);
    return () => document.removeEventListener("fullscreenchange", follow);
  }, []);
  const toggle = () => {
    if (document.fullscreenElement) void document.exitFullscreen().catch(() => {});
    else void panelRef.current?.requestFullscreen?.().catch(() => {});
  };
  return { panelRef, isFullscreen, toggle };
}

function LayoutStepBody({ onPreviewChange, onContinue }: Pick<LayoutStepProps, "onPreviewChange" | "onContinue">) {
  const editor = useManualEditor();
  const [canvas, setCanvas] = useState<HTMLCanvasElement | null>(null);
  usePreviewPublishing(editor, canvas, onPreviewChange);
  const fullscreen = useFullscreen();

  return (
    <div className="grid gap-4">
      <canvas ref={setCanvas} hidden data-slot="processed-preview-canvas" />
      <input
        ref={editor.fileInputRef}
        type="file"
        accept={acceptedImageTypes}
        hidden
        data-slot="cheque-image-input"
        onChange={(event) => editor.onFileChange(event.target.files?.[0] ?? null)}
      />
      {editor.hasImage ? (
        <div ref={fullscreen.panelRef} data-slot="layout-editor" className="grid gap-3 bg-background">
          <div className="flex flex-wrap items-center gap-2">
            <Button type="button" variant="outline" size="sm" onClick={editor.openFilePicker}>
              <ImageUp aria-hidden />
              Replace
            </Button>
            <Button type="button" variant="outline" size="sm" onClick={editor.handleReset}>
              Reset
            </Button>
            <Button type="button" variant="outline" size="sm" onClick={fullscreen.toggle}>
              {fullscreen.isFullscreen ? <Minimize aria-hidden /> : <Maximize aria-hidden />}
              {fullscreen.isFullscreen ? "Exit Fullscreen" : "Fullscreen"}
            </Button>
            <Badge variant={editor.isSizeModified ? "secondary" : "outline"}>{editor.isSizeModified ? "Size Modified" : "Size Original"}</Badge>
            <div className="ml-auto flex flex-wrap items-center gap-2">
              <Button type="button" variant="outline" size="icon-sm" aria-label="Rotate left" title="Rotate left" onClick={() => editor.handleRotate(-90)}>
                <RotateCcw aria-hidden />
              </Button>
              <Button type="button" variant="outline" size="icon-sm" aria-label="Rotate right" title="Rotate right" onClick={() => editor.handleRotate(90)}>
                <RotateCw aria-hidden />
              </Button>
              <Button type="button" variant="outline" size="icon-sm" aria-label="Increase view" title="Increase view" disabled={!editor.canIncreaseView} onClick={editor.increaseView}>
                <ZoomIn aria-hidden />
              </Button>
              <Button type="button" variant="outline" size="icon-sm" aria-label="Decrease view" title="Decrease view" disabled={!editor.canDecreaseView} onClick={editor.decreaseView}>
                <ZoomOut aria-hidden />
              </Button>
              <Button type="button" size="sm" onClick={onContinue}>
                Continue
              </Button>
            </div>
          </div>
          {editor.uploadError ? <ErrorBox message={editor.uploadError} /> : null}
          <div ref={editor.previewContainerRef} data-slot="straightening-area" className="overflow-x-auto rounded-3xl bg-[#0b1730]">
            <StraighteningStage />
          </div>
        </div>
      ) : editor.hasPendingImage ? (
        <div className="grid gap-1 rounded-3xl border border-dashed border-theme-200 p-8 text-center" role="status">
          <p className="text-sm font-semibold">Loading cheque image</p>
          <p className="text-sm text-muted-foreground">Restoring the existing cheque image so you can keep editing the layout.</p>
        </div>
      ) : (
        <div className="grid justify-items-center gap-3 rounded-3xl border border-dashed border-theme-200 p-8 text-center">
          <p className="text-base font-semibold">Upload your cheque image</p>
          <p className="max-w-prose text-sm text-muted-foreground">
            Start by uploading the cheque image you want to convert into a reusable manual template.
          </p>
          <p className="text-xs text-muted-foreground">Maximum file size: {formatMegabytes(largestImageBytes)}</p>
          {editor.uploadError ? <ErrorBox message={editor.uploadError} /> : null}
          <Button type="button" onClick={editor.openFilePicker}>
            <ImageUp aria-hidden />
            Choose image
          </Button>
        </div>
      )}
    </div>
  );
}
