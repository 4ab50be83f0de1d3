// A failed load or action, in the words of its error (see errorText).
import { cn } from "../ui/cn.ts";

export function ErrorBox({ message, className }: { message: string; className?: string }) {
  return (
    <p role="alert" className={cn("theme-danger-surface rounded-[1.6rem] p-4 text-sm text-destructive", className)}>
      {message}
    </p>
  );
}
