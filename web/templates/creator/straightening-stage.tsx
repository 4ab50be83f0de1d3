// The layout step's canvas: the working image, the quad between the four corner handles
// and the shaded parts of the image outside it.
import { Circle, Image as KonvaImage, Layer, Line, Rect, Stage, Text } from "react-konva";
import type { KonvaEventObject } from "konva/lib/Node";
import type { Point } from "../placement/placement-geometry.ts";
import { useManualEditor } from "./manual-editor.tsx";
import { clampToBounds, quadCorners, shadingPolygons, type QuadCorner } from "./straightening.ts";

const handleLabels: Record<QuadCorner, string> = { tl: "1", tr: "2", br: "3", bl: "4" };

export function StraighteningStage() {
  const { stageWidth, stageHeight, imageElement, imageBounds, quad, updateCorner } = useManualEditor();
  if (!imageElement || !imageBounds || !quad) return null;
  const flatQuad = quadCorners.flatMap((corner) => [quad[corner].x, quad[corner].y]);
  const drag = (corner: QuadCorner) => (event: KonvaEventObject<DragEvent>) => updateCorner(corner, event.target.position());

  return (
    <Stage width={stageWidth} height={stageHeight}>
      <Layer>
        <Rect x={0} y={0} width={stageWidth} height={stageHeight} fill="rgba(255,255,255,0.02)" listening={false} />
        <KonvaImage image={imageElement} x={imageBounds.x} y={imageBounds.y} width={imageBounds.width} height={imageBounds.height} listening={false} />
        <Rect
          x={imageBounds.x}
          y={imageBounds.y}
          width={imageBounds.width}
          height={imageBounds.height}
          stroke="rgba(255,255,255,0.3)"
          strokeWidth={1}
          dash={[6, 6]}
          listening={false}
        />
        {shadingPolygons(imageBounds, quad).map((points, index) => (
          <Line key={index} points={points} closed fill="rgba(7,21,45,0.28)" listening={false} />
        ))}
        <Line name="quad" points={flatQuad} closed fill="rgba(255,255,255,0.08)" stroke="rgba(255,255,255,0.96)" strokeWidth={2} listening={false} />
        {quadCorners.map((corner) => (
          <Circle
            key={corner}
            name={`corner-${corner}`}
            x={quad[corner].x}
            y={quad[corner].y}
            radius={15}
            fill="#07152d"
            stroke="rgba(255,255,255,0.88)"
            strokeWidth={2}
            draggable
            dragBoundFunc={(position: Point) => clampToBounds(position, imageBounds)}
            onDragMove={drag(corner)}
            onDragEnd={drag(corner)}
          />
        ))}
        {quadCorners.map((corner) => (
          <Text
            key={`label-${corner}`}
            text={handleLabels[corner]}
            x={quad[corner].x - 12}
            y={quad[corner].y - 7}
            width={24}
            height={14}
            align="center"
            fontSize={11}
            fontStyle="bold"
            fill="#ffffff"
            listening={false}
          />
        ))}
      </Layer>
    </Stage>
  );
}
