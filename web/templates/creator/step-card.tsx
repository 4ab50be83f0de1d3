// One step of the creator: a numbered card whose body gives way to a banner with
// "Edit" once the step is complete. A body that must keep its state stays mounted.
import type { ReactNode } from "react";
import { motion } from "motion/react";
import { Check } from "lucide-react";
import { Button } from "../../app/ui/button.tsx";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "../../app/ui/card.tsx";

export function StepCard({
  number,
  title,
  description,
  complete = false,
  banner,
  onEdit,
  keepBodyMounted = false,
  children,
}: {
  number: number;
  title: string;
  description: string;
  complete?: boolean;
  banner?: string;
  onEdit?: () => void;
  keepBodyMounted?: boolean;
  children: ReactNode;
}) {
  return (
    <motion.div initial={{ opacity: 0, y: 10 }} animate={{ opacity: 1, y: 0 }} transition={{ duration: 0.22, ease: "easeOut" }}>
      <Card data-slot="creator-step" aria-label={title}>
        <CardHeader>
          <div className="flex items-start gap-3">
            <span className="grid size-8 shrink-0 place-content-center rounded-full bg-foreground text-sm font-semibold text-background">{number}</span>
            <div className="grid gap-1">
              <CardTitle>{title}</CardTitle>
              <CardDescription>{description}</CardDescription>
            </div>
          </div>
        </CardHeader>
        <CardContent className="grid gap-4">
          {complete && banner ? (
            <motion.div
              initial={{ opacity: 0, y: 8 }}
              animate={{ opacity: 1, y: 0 }}
              transition={{ duration: 0.18 }}
              className="flex items-center justify-between gap-3 rounded-3xl bg-theme-50 px-4 py-3"
            >
              <span className="flex items-center gap-2 text-sm font-medium">
                <Check aria-hidden className="size-4" />
                {banner}
              </span>
              <Button type="button" variant="outline" size="sm" onClick={onEdit}>
                Edit
              </Button>
            </motion.div>
          ) : null}
          {!complete || keepBodyMounted ? <div hidden={complete}>{children}</div> : null}
        </CardContent>
      </Card>
    </motion.div>
  );
}
