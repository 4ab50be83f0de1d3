// "Print Backside": one text box placed on a picture of the cheque's back, its text and
// size, and the number of backs to print, one per cheque of the job.
import "@fontsource-variable/inter/wght.css";
import { useEffect, useState } from "react";
import type Konva from "konva";
import { Circle, Group, Layer, Rect, Stage, Text } from "react-konva";
import { ArrowLeft, Printer } from "lucide-react";
import { Button } from "../app/ui/button.tsx";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "../app/ui/card.tsx";
import { Input } from "../app/ui/input.tsx";
import { Label } from "../app/ui/label.tsx";
import { BacksidePrintDeck } from "./cheque-back-deck.tsx";
import {
  backsideBoxHolding,
  backsideBoxLayout,
  backsideCapNote,
  backsideCount,
  backsideCountCapped,
  backsideCountNote,
  backsidePixelRatio,
  backsideStageHeight,
  backsideStageMaxWidth,
  backsideTextTooLong,
  boxFromCorner,
  chequeSizeLine,
  clampBacksideBox,
  clampFontSize,
  initialBacksideBox,
  toFractions,
  type BacksideBox,
  type BacksideCorner,
} from "./cheque-back-model.ts";
import { backsideTextAttrs, backsideTextHeight, loadBacksideFont, renderBacksidePicture } from "./cheque-back-picture.ts";
import { chequeGeometry, type GeometryTemplate } from "../printing/cheque-geometry.ts";
import { useKeyedValue } from "../app/common/use-keyed-value.ts";
import { useContainerWidth } from "../app/widgets/use-container-width.ts";
import { usePrintFlag } from "../printing/print-flag.ts";

export interface PrintBacksidePageProps {
  template: GeometryTemplate;
  templateName: string;
  initialChequeCount: number;
  initialText: string;
  onBack: () => void;
}

type Corner = BacksideCorner;
const corners: readonly Corner[] = ["top-left", "top-right", "bottom-right", "bottom-left"];

function cornerPoint(corner: Corner, box: { x: number; y: number; width: number; height: number }) {
  const right = corner === "top-right" || corner === "bottom-right";
  const bottom = corner === "bottom-right" || corner === "bottom-left";
  return { x: box.x + (right ? box.width : 0), y: box.y + (bottom ? box.height : 0) };
}

const oppositeOf: Record<Corner, Corner> = {
  "top-left": "bottom-right",
  "top-right": "bottom-left",
  "bottom-right": "top-left",
  "bottom-left": "top-right",
};

/** The stage follows the width of the area holding it, at most 860 pixels; while printing
 *  hides the area, it keeps the width it had. */
function useStageWidth(imageWidth: number) {
  const [available, areaRef] = useContainerWidth({ keepWhileHidden: true });
  const width = Math.min(available ?? (imageWidth > 0 ? imageWidth : backsideStageMaxWidth), backsideStageMaxWidth);
  return { areaRef, width };
}

export function PrintBacksidePage({ template, templateName, initialChequeCount, initialText, onBack }: PrintBacksidePageProps) {
  const { areaRef, width: stageWidth } = useStageWidth(template.imageWidth);
  const stageHeight = backsideStageHeight(stageWidth, template.imageWidth, template.imageHeight);
  const [text, setText] = useState(initialText);
  const [countText, setCountText] = useState(() => String(backsideCount(initialChequeCount)));
  const [box, setBox] = useState<BacksideBox>(initialBacksideBox);
  const [fontSize, setFontSize] = useState(18);
  // The picture with the key of the layout it was drawn from: only a picture of the layout
  // on screen may print.
  const [drawn, setDrawn] = useState<{ key: string; url: string | null }>({ key: "", url: null });
  const [fontReady, setFontReady] = useState(false);
  // Until the user changes the box, the text or its size, the box grows to hold the text.
  const [touched, setTouched] = useState(false);
  const printFlag = usePrintFlag();

  const layout = backsideBoxLayout(box, stageWidth, stageHeight, text, fontSize);
  // Measured once the face has loaded; until then nothing is known to fit.
  const textHeight = fontReady ? backsideTextHeight(layout, layout.displayText) : null;
  const textFits = textHeight !== null && textHeight <= layout.height + 0.5;
  const textTooLong = textHeight !== null && !textFits;

  useEffect(() => {
    if (!touched && textTooLong && textHeight !== null) setBox((current) => backsideBoxHolding(current, textHeight, stageHeight));
  }, [touched, textTooLong, textHeight, stageHeight]);
  const count = backsideCount(countText);
  const geometry = chequeGeometry(template);

  useEffect(() => {
    let current = true;
    loadBacksideFont(layout.fontSizePx).then(
      () => current && setFontReady(true),
      () => current && setFontReady(true),
    );
    return () => {
      current = false;
    };
  }, [layout.fontSizePx]);

  // The printed picture follows every change of the box, the text's look and the stage.
  const pictureKey = JSON.stringify([layout, stageWidth, stageHeight, template.imageWidth]);
  const picturing = useKeyedValue({ key: pictureKey, layout, stageWidth, stageHeight, imageWidth: template.imageWidth }, pictureKey);
  useEffect(() => {
    const { key, layout, stageWidth, stageHeight, imageWidth } = picturing;
    let current = true;
    const pixelRatio = backsidePixelRatio(imageWidth, stageWidth);
    renderBacksidePicture(layout, stageWidth, stageHeight, pixelRatio).then(
      (url) => current && setDrawn({ key, url }),
      (failure) => {
        console.error("Failed to draw the cheque back.", failure);
        if (current) setDrawn({ key, url: null });
      },
    );
    return () => {
      current = false;
    };
  }, [picturing]);

  const printable = drawn.key === pictureKey && drawn.url !== null && textFits;
  const print = () => {
    if (!printable) return;
    printFlag.print().catch((failure) => console.error("Failed to print the cheque backs.", failure));
  };

  const keepInStage = (position: { x: number; y: number }, width: number, height: number) => ({
    x: Math.min(Math.max(position.x, 0), Math.max(stageWidth - width, 0)),
    y: Math.min(Math.max(position.y, 0), Math.max(stageHeight - height, 0)),
  });

  const onBoxDragEnd = (event: Konva.KonvaEventObject<DragEvent>) => {
    const node = event.target;
    const moved = clampBacksideBox(node.x(), node.y(), layout.width, layout.height, stageWidth, stageHeight);
    node.position({ x: moved.x, y: moved.y });
    setTouched(true);
    setBox(toFractions(moved, stageWidth, stageHeight));
  };

  const onHandleMove = (corner: Corner, event: Konva.KonvaEventObject<DragEvent>) => {
    const dragged = { x: event.target.x(), y: event.target.y() };
    setTouched(true);
    setBox(boxFromCorner(corner, dragged, cornerPoint(oppositeOf[corner], layout), stageWidth, stageHeight));
  };

  return (
    <div className="mx-auto flex w-full max-w-7xl flex-col gap-6 p-6">
      <div className="no-print flex flex-wrap items-center gap-3">
        <Button variant="outline" onClick={onBack}>
          <ArrowLeft />
          Back
        </Button>
        <h1 className="flex-1 text-xl font-semibold">Print Backside</h1>
        <Button onClick={print} disabled={!printable}>
          <Printer />
          Print
        </Button>
      </div>
      <div className="no-print grid gap-6 lg:grid-cols-[minmax(0,1fr)_320px]">
        <Card>
          <CardHeader>
            <CardTitle>{templateName}</CardTitle>
            <CardDescription>{chequeSizeLine(geometry.chequeWidthMm, geometry.chequeHeightMm)}</CardDescription>
          </CardHeader>
          <CardContent>
            <div ref={areaRef} className="flex min-h-[240px] items-center justify-center rounded-2xl bg-white p-0">
              <Stage width={stageWidth} height={stageHeight} data-backside-stage="">
                <Layer>
                  <Rect
                    x={0}
                    y={0}
                    width={stageWidth}
                    height={stageHeight}
                    fill="#ffffff"
                    stroke="#d9e2ec"
                    strokeWidth={Math.max(stageWidth * 0.004, 1.5)}
                  />
                  <Group
                    x={layout.x}
                    y={layout.y}
                    draggable
                    dragBoundFunc={(position) => keepInStage(position, layout.width, layout.height)}
                    onDragEnd={onBoxDragEnd}
                  >
                    <Rect
                      width={layout.width}
                      height={layout.height}
                      fill="#f8fafc"
                      stroke="#94a3b8"
                      strokeWidth={Math.max(stageWidth * 0.003, 1)}
                      dash={[12, 8]}
                    />
                    <Text key={String(fontReady)} {...backsideTextAttrs(layout)} text={layout.displayText} />
                  </Group>
                  {corners.map((corner) => {
                    const point = cornerPoint(corner, layout);
                    return (
                      <Circle
                        key={corner}
                        x={point.x}
                        y={point.y}
                        radius={6}
                        fill="#07152d"
                        stroke="rgba(255, 255, 255, 0.92)"
                        strokeWidth={2}
                        draggable
                        dragBoundFunc={(position) => keepInStage(position, 0, 0)}
                        onDragMove={(event) => onHandleMove(corner, event)}
                      />
                    );
                  })}
                </Layer>
              </Stage>
            </div>
          </CardContent>
        </Card>
        <Card className="h-fit">
          <CardContent className="grid gap-5">
            <div className="grid gap-2">
              <Label htmlFor="backside-text">Text</Label>
              <Input
                id="backside-text"
                value={text}
                placeholder="Enter backside text"
                onChange={(event) => {
                  setTouched(true);
                  setText(event.target.value);
                }}
              />
              {textTooLong && (
                <p role="alert" className="text-xs text-destructive">
                  {backsideTextTooLong}
                </p>
              )}
              {text.trim() === "" && <p className="text-xs text-muted-foreground">Enter the text to print on the back.</p>}
            </div>
            <div className="grid gap-2">
              <Label htmlFor="backside-count">Number of cheques</Label>
              <Input
                id="backside-count"
                type="number"
                min={1}
                step={1}
                value={countText}
                onChange={(event) => setCountText(event.target.value)}
              />
              {backsideCountCapped(countText) && (
                <p role="status" className="text-xs text-amber-700">
                  {backsideCapNote}
                </p>
              )}
            </div>
            <div className="grid gap-2">
              <span className="text-sm font-medium">Font size</span>
              <div className="flex items-center gap-3">
                <Button
                  variant="outline"
                  size="sm"
                  aria-label="Smaller font"
                  onClick={() => {
                    setTouched(true);
                    setFontSize((size) => clampFontSize(size - 1));
                  }}
                >
                  -
                </Button>
                <span className="min-w-12 text-center tabular-nums">{fontSize} pt</span>
                <Button
                  variant="outline"
                  size="sm"
                  aria-label="Larger font"
                  onClick={() => {
                    setTouched(true);
                    setFontSize((size) => clampFontSize(size + 1));
                  }}
                >
                  +
                </Button>
              </div>
            </div>
            <p className="text-sm text-muted-foreground">{backsideCountNote(count)}</p>
          </CardContent>
        </Card>
      </div>
      <BacksidePrintDeck template={template} printCount={count} imageUrl={drawn.url} isActive={printFlag.active} />
    </div>
  );
}
