// The canvas on which printable boxes are placed over a cheque image: each visible box
// is a dashed rectangle with its text that can be dragged, with a handle on each corner
// that resizes it. The template-override editor and the template creator share it.
import { useRef } from "react";
import { Circle, Group, Image as KonvaImage, Layer, Rect, Stage, Text } from "react-konva";
import type { KonvaEventObject } from "konva/lib/Node";
import { crossingLayout, fieldTextBox } from "../../printing/cheque-fields.ts";
import { chequeFontFamily } from "../../app/cheque-maths/line-fit.ts";
import type { TemplateField } from "../../app/common/records.ts";
import {
  boundBoxPosition,
  boundToStage,
  cornerPoint,
  corners,
  droppedPosition,
  fractionsToRect,
  minimumBox,
  rectToFractions,
  resizeFromCorner,
  type Corner,
  type Point,
} from "./placement-geometry.ts";

export interface FieldPlacementStageProps {
  width: number;
  height: number;
  // Stage pixels per template-image pixel.
  scale: number;
  image: HTMLImageElement | null;
  fields: TemplateField[];
  // The text drawn in each box, by key, ready to draw.
  texts: Readonly<Record<string, string>>;
  // Points: the size each box's text is drawn at.
  fontSizeOf: (field: TemplateField) => number;
  // The creator keeps boxes larger than the override editor does.
  minimum: "override" | "creator";
  onFieldsChange: (fields: TemplateField[]) => void;
}

const boxFill = "rgba(7, 21, 45, 0.12)";
const boxStroke = "rgba(7, 21, 45, 0.58)";
const textColour = "#07152d";
const barColour = "#111111";

export function FieldPlacementStage({ width, height, scale, image, fields, texts, fontSizeOf, minimum, onFieldsChange }: FieldPlacementStageProps) {
  const stage = { width, height };
  // Drag events arrive faster than renders: each reads the newest boxes.
  const latest = useRef(fields);
  latest.current = fields;

  const replace = (index: number, changes: Partial<TemplateField>) => {
    const next = latest.current.map((field, at) => (at === index ? { ...field, ...changes } : field));
    latest.current = next;
    onFieldsChange(next);
  };

  const moveBox = (index: number, event: KonvaEventObject<DragEvent>) => {
    if (event.target !== event.currentTarget) return;
    replace(index, droppedPosition(event.target.position(), stage));
  };

  const resizeBox = (index: number, corner: Corner, event: KonvaEventObject<DragEvent>) => {
    event.cancelBubble = true;
    const field = latest.current[index];
    if (!field) return;
    const rect = fractionsToRect(field, stage);
    const next = resizeFromCorner(corner, event.target.position(), rect, stage, minimumBox(minimum, fontSizeOf(field), scale));
    replace(index, rectToFractions(next, stage));
  };

  // A clamped handle would otherwise stay where the pointer left it.
  const settleHandle = (index: number, corner: Corner, event: KonvaEventObject<DragEvent>) => {
    event.cancelBubble = true;
    const field = latest.current[index];
    if (field) event.target.position(cornerPoint(corner, fractionsToRect(field, stage)));
  };

  return (
    <Stage width={width} height={height}>
      <Layer>
        {image ? <KonvaImage image={image} x={0} y={0} width={width} height={height} listening={false} /> : null}
        {fields.map((field, index) => {
          if (field.visible !== true) return null;
          const rect = fractionsToRect(field, stage);
          const text = texts[field.key] ?? "";
          const box = fieldTextBox(fontSizeOf(field), rect.height, rect.width, scale);
          const crossing = field.key === "crossing" && text.trim() !== "" ? crossingLayout(text, rect, box, box.fontSize, scale) : null;
          const bars = crossing?.bars ?? null;
          return (
            <Group key={`${index}:${field.key}`}>
              <Group
                name={`box-${field.key}`}
                x={rect.left}
                y={rect.top}
                draggable
                dragBoundFunc={(position: Point) => boundBoxPosition(position, rect, stage)}
                onDragMove={(event) => moveBox(index, event)}
                onDragEnd={(event) => moveBox(index, event)}
              >
                <Rect width={rect.width} height={rect.height} cornerRadius={8} fill={boxFill} stroke={boxStroke} strokeWidth={1} dash={[8, 5]} />
                {bars
                  ? [0, bars.bottomTop].map((top) => (
                      <Rect key={top} x={bars.left} y={top} width={bars.width} height={bars.thickness} fill={barColour} listening={false} />
                    ))
                  : null}
                <Text
                  text={text}
                  x={box.x}
                  y={crossing?.y ?? box.y}
                  width={box.width}
                  fontSize={crossing?.fontSize ?? box.fontSize}
                  fontFamily={chequeFontFamily}
                  fontStyle="bold"
                  fill={textColour}
                  wrap="none"
                  listening={false}
                />
              </Group>
              {corners.map((corner) => {
                const point = cornerPoint(corner, rect);
                return (
                  <Circle
                    key={corner}
                    name={`handle-${field.key}-${corner}`}
                    x={point.x}
                    y={point.y}
                    radius={6}
                    fill={textColour}
                    stroke="rgba(255,255,255,0.92)"
                    strokeWidth={2}
                    draggable
                    dragBoundFunc={(position: Point) => boundToStage(position, stage)}
                    onDragMove={(event) => resizeBox(index, corner, event)}
                    onDragEnd={(event) => settleHandle(index, corner, event)}
                  />
                );
              })}
            </Group>
          );
        })}
      </Layer>
    </Stage>
  );
}
