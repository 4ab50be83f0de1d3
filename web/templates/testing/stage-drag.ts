// Drags on a Konva stage by dispatching the mouse events Konva listens to (a press on the
// stage, moves and the release on the window), at stage coordinates. Synchronous, so a
// busy machine cannot move the page between the press and the release.
import type Konva from "konva";

type StagePoint = { x: number; y: number };

export function dragOnStage(stage: Konva.Stage, from: StagePoint, to: StagePoint) {
  const content = stage.content;
  const rect = content.getBoundingClientRect();
  const scaleX = rect.width / content.clientWidth || 1;
  const scaleY = rect.height / content.clientHeight || 1;
  const event = (type: string, point: StagePoint) =>
    new MouseEvent(type, {
      bubbles: true,
      cancelable: true,
      button: 0,
      buttons: type === "mouseup" ? 0 : 1,
      clientX: rect.left + point.x * scaleX,
      clientY: rect.top + point.y * scaleY,
    });
  const halfway = { x: (from.x + to.x) / 2, y: (from.y + to.y) / 2 };
  content.dispatchEvent(event("mousedown", from));
  window.dispatchEvent(event("mousemove", halfway));
  window.dispatchEvent(event("mousemove", to));
  window.dispatchEvent(event("mouseup", to));
}
