import { Loader } from "lucide-react";

// Full-page placeholder while a screen's first data load runs.
export function LoadingScreen({ title }: { title?: string }) {
  const caption = title ? title : "Loading";
  return (
    <main className="flex min-h-svh items-center justify-center bg-background">
      <div className="flex flex-col items-center justify-center gap-4 text-center">
        <Loader
          role="status"
          aria-label={title ? `Loading ${title}` : "Loading"}
          className="size-8 animate-[spin_1.6s_linear_infinite] text-primary"
        />
        <div className="text-sm text-muted-foreground">{caption}</div>
      </div>
    </main>
  );
}
