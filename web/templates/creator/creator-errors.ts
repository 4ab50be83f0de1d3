// What stops the template creator from saving, by kind, so each field shows its own error
// without the message being read back.
import { ApiResponseError } from "../../host/api-client.ts";

export interface CreatorError {
  kind: "name" | "password" | "geometry" | "save";
  message: string;
}

export const nameMissing: CreatorError = { kind: "name", message: "Enter a template name." };
export const passwordMissing: CreatorError = { kind: "password", message: "Enter the safety password." };
export const geometryRefused: CreatorError = { kind: "geometry", message: "Enter a cheque width and height above 0 mm." };

// A refused save belongs to the safety password when the host's code says so; answers that
// carry no code (the lock-out after wrong guesses, the remote service) say so in their text.
export function saveFailure(failure: unknown, message: string): CreatorError {
  const refusedPassword =
    (failure instanceof ApiResponseError && failure.code === "safety_password_invalid") ||
    message.toLowerCase().includes("safety password");
  return { kind: refusedPassword ? "password" : "save", message };
}
