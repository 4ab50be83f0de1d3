// A cheque leaf drawn on a canvas, so cards and previews in browser tests show a real picture.
export function chequePicture(width: number, height: number, tint: string): string {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d")!;
  context.fillStyle = tint;
  context.fillRect(0, 0, width, height);
  context.strokeStyle = "#5b6b8c";
  context.lineWidth = 2;
  for (const y of [0.4, 0.55, 0.7]) {
    context.beginPath();
    context.moveTo(width * 0.08, height * y);
    context.lineTo(width * 0.75, height * y);
    context.stroke();
  }
  context.strokeRect(width * 0.78, height * 0.3, width * 0.18, height * 0.12);
  context.fillStyle = "#22314f";
  context.font = `bold ${Math.round(height * 0.08)}px sans-serif`;
  context.fillText("PAY", width * 0.08, height * 0.36);
  return canvas.toDataURL("image/png");
}
