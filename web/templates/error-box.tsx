// A failed load or action, in the words of its error.
import { cn } from "../app/ui/cn.ts";

export function errorText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

export function ErrorBox({ message, className }: { message: string; className?: string }) {
  return (
    <p role="alert" className={cn("theme-danger-surface rounded-[1.6rem] p-4 text-sm text-destructive", className)}>
      {message}
    </p>
  );
}
