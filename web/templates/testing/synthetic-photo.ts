// A photographed cheque for the creator's tests: a white page holding a green
// cheque-shaped quadrilateral with known corners and a red mark near its top-left.
export const photoSize = { width: 1200, height: 800 };
export const corners = { tl: { x: 200, y: 150 }, tr: { x: 1000, y: 200 }, br: { x: 980, y: 650 }, bl: { x: 180, y: 600 } };
export const green = [34, 139, 60];
export const red = [220, 30, 30];

export async function syntheticPhoto(): Promise<File> {
  const canvas = document.createElement("canvas");
  canvas.width = photoSize.width;
  canvas.height = photoSize.height;
  const context = canvas.getContext("2d")!;
  context.fillStyle = "#ffffff";
  context.fillRect(0, 0, canvas.width, canvas.height);
  context.fillStyle = `rgb(${green.join(",")})`;
  context.beginPath();
  for (const point of [corners.tl, corners.tr, corners.br, corners.bl]) context.lineTo(point.x, point.y);
  context.closePath();
  context.fill();
  // A mark just inside the top-left corner shows which way up the result is.
  context.fillStyle = `rgb(${red.join(",")})`;
  context.fillRect(240, 200, 80, 60);
  const blob = await new Promise<Blob>((resolve) => canvas.toBlob((made) => resolve(made!), "image/png"));
  return new File([blob], "photo.png", { type: "image/png" });
}

